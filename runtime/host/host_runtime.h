// The runtime with its window: the shared runtime on Qt's loop, plus the host window (attached,
// or made on demand in console mode), the drawing surface, the controls, the screenshot and the
// wait cursor.
#pragma once

#include <functional>
#include <optional>

#include <QSize>
#include <QString>

#include "runtime/host/runtime_core.h"
#include "runtime/lib/control_list.h"
#include "runtime/lib/drawing_surface.h"
#include "runtime/lib/gui_host.h"

namespace zintra {

class HostWindow;

class HostRuntime : public RuntimeCore, public GuiHost {
  public:
    // Created on the UI thread, before the window. The handler table must hold the host's rows.
    HostRuntime(const RuntimeOptions& options, QSize screenSize, const HandlerTable& handlers);
    ~HostRuntime() override;

    // In window mode the window must be attached before start(); in console mode the applet may
    // already run, since the window is only ever used from the UI thread's event loop.
    void attachWindow(HostWindow& window);
    // Console mode's alternative to attachWindow: the maker builds the window on the UI thread
    // the first time something needs it (a control, the User menu, the owner of a dialog), so
    // that an applet which only prints, reads and counts ticks never builds one.
    void setWindowMaker(std::function<HostWindow&()> maker);

    // Host: what differs once there is a window.
    void setTitle(std::u16string_view text) override;
    // showconsole and showabout: the Program menu's command run on the host window, waiting
    // until its window is closed. In console mode no window opens; the command is recorded.
    void runMenuCommand(std::uint32_t id) override;
    // Closes the console window and shows the drawing surface.
    void showGraphic() override;
    void setWaitCursor(bool on) override;
    // Shown after the host window is made visible; in console mode as the shared runtime does.
    void noticeInFront(std::u16string_view text, std::u16string_view caption) override;

    // GuiHost, on the UI thread. The controls lie over the host window's client area; before the
    // window is attached there is nowhere to put them.
    QWidget* window() override;
    ControlList& controls() override { return m_controls; }
    QWidget* controlParent() override;
    QMenu* userMenu() override;
    bool showMenuBar(bool visible) override;
    void command(std::uint32_t wParam) override;
    DrawingSurface& drawingSurface() override { return m_drawing; }

    QSize screenSize() const { return {screen().width, screen().height}; }
    HostWindow& hostWindow() { return *m_window; }
    // UI thread: whether the host window exists yet.
    bool hasWindow() const { return m_window != nullptr; }

  private:
    // UI thread: the host window, built by the maker when there is none yet; null when there is
    // neither.
    HostWindow* neededWindow();
    void saveScreenshot() override;
    void endModalWindows() override;
    void hideWindow() override;

    DrawingSurface m_drawing;  // outlives the window, which paints from it
    HostWindow* m_window = nullptr;
    std::function<HostWindow&()> m_windowMaker;
    std::optional<QString> m_title;  // UI thread: the applet's title, for a window made later
    bool m_waitCursorShown = false;  // UI thread only
    // UI thread only. Its controls are the window's children and go with it.
    ControlList m_controls;
};

}  // namespace zintra
