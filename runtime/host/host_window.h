// The host window "Zintra shell": the client area, the menu bar with the Program and User
// menus, the window procedure's commands, and the modal windows that run on the UI thread (alert
// and message boxes, the input window, the console and About windows).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QMainWindow>

#include "runtime/lib/event_queue.h"
#include "runtime/lib/host.h"
#include "runtime/lib/message_box_style.h"

class QMenu;

namespace zintra {

class Canvas;
class ConsoleWindow;
class HostRuntime;

class HostWindow : public QMainWindow {
  public:
    HostWindow(HostRuntime& runtime, QSize screenSize);

    Canvas& canvas() { return *m_canvas; }
    QMenu& userMenu() { return *m_userMenu; }

    // WM_COMMAND: wParam's low 16 bits are the command id, its high 16 bits the notification
    // code; only notification 0 queues a command event, after Quit, About or Console is done.
    void command(std::uint32_t wParam);

    void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon);
    // Details, when there are any, are the box's detailed text.
    void alertBox(std::u16string_view text, std::u16string_view details);
    BoxAnswer ask(std::u16string_view text, std::u16string_view caption, BoxStyle style);
    std::u16string inputWindow(std::u16string_view prompt);

    // The console window, if open, catches up with the console text; closeConsole closes it.
    void refreshConsole();
    void closeConsole();

    // Ends every modal window of the runtime, so that a send waiting for one returns.
    void endModalWindows();

    // The messages an input event to a widget of this window stands for: the client area and
    // the applet's controls in it; the menu bar is not part of the client area.
    std::vector<QueuedMessage> inputMessages(QWidget& receiver, const QEvent& event) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void runAboutWindow();
    void runConsoleWindow();

    HostRuntime& m_runtime;
    QSize m_screenSize;
    Canvas* m_canvas;
    QMenu* m_userMenu = nullptr;
    ConsoleWindow* m_console = nullptr;  // while the console window is open
};

}  // namespace zintra
