// The host window "Zintra shell": the client area, the menu bar with the Program and User
// menus, the window procedure's commands, the applet's timers, and the modal windows that run
// on the UI thread (alert and message boxes, the input window, the console and About windows).
#pragma once

#include <cstdint>
#include <map>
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
    void alertBox(std::u16string_view text);
    BoxAnswer ask(std::u16string_view text, std::u16string_view caption, BoxStyle style);
    std::u16string inputWindow(std::u16string_view prompt);

    // The console window, if open, catches up with the console text; closeConsole closes it.
    void refreshConsole();
    void closeConsole();

    // Far beyond any applet's need; each live timer costs the event loop memory and work, so an
    // applet starting timers without end must be refused.
    static constexpr std::size_t kMaxTimers = 2048;

    // The applet's timers, by its own ids. settimer gives a non-zero number on success, and 0
    // for a new id while kMaxTimers are live (restarting a live one always works).
    int setAppletTimer(int id, int milliseconds);
    int killAppletTimer(int id);

    // Ends every modal window of the runtime, so that a send waiting for one returns.
    void endModalWindows();

    // The messages an input event to a widget of this window stands for: the client area and
    // the applet's controls in it; the menu bar is not part of the client area.
    std::vector<QueuedMessage> inputMessages(QWidget& receiver, const QEvent& event) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void buildMenus();
    void runAboutWindow();
    void runConsoleWindow();

    HostRuntime& m_runtime;
    QSize m_screenSize;
    Canvas* m_canvas;
    QMenu* m_userMenu = nullptr;
    ConsoleWindow* m_console = nullptr;  // while the console window is open
    std::map<int, int> m_timers;         // applet id -> Qt timer id
};

}  // namespace zintra
