// What the built-in libraries may ask of the program that hosts them: the UI thread, the user,
// the console and About texts, the event queue and timers, the screen, and the run's end. The
// window's own parts are GuiHost's (gui_host.h). The
// runtime host implements it; the tests implement it with a recording stand-in. Libraries reach
// the host only through this interface, never through the host's own classes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/engine/engine_host.h"
#include "runtime/lib/event_queue.h"
#include "runtime/lib/event_state.h"
#include "runtime/lib/message_box_style.h"

namespace zintra {

class LibraryState;
class Machine;
class Sounds;

// The host window's command ids: the Program menu's items and the User menu's placeholder.
namespace command {
inline constexpr std::uint32_t kQuit = 40001;
inline constexpr std::uint32_t kAbout = 40002;
inline constexpr std::uint32_t kConsole = 40003;
inline constexpr std::uint32_t kUserNone = 40009;
}  // namespace command

class Host : public EngineHost {
  public:
    // The host of a machine whose handler table holds library handlers: every such machine is
    // built with a Host, so this fails (std::bad_cast) only on a wiring mistake.
    static Host& of(Machine& machine);

    // The libraries' own state for this run: open files, the registry store, the random source.
    virtual LibraryState& state() = 0;

    // The UI thread. send runs f there and waits until it has returned; it returns false
    // without running f once the runtime shuts down, and the caller then answers with its
    // neutral value. post runs f there later. Called on the UI thread, send runs f at once.
    virtual bool send(std::function<void()> f) = 0;
    virtual void post(std::function<void()> f) = 0;

    // The user: the alert box, a plain message box, a box with buttons (BoxAnswer::None when it
    // ended without an answer) and the input window of gets (at most 255 characters). In console
    // mode these use the terminal.
    virtual void alert(std::u16string_view text) = 0;
    virtual void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) = 0;
    virtual BoxAnswer ask(std::u16string_view text, std::u16string_view caption,
                          BoxStyle style) = 0;
    virtual std::u16string readLine(std::u16string_view prompt) = 0;

    // The console and About texts, the window title, and the Program menu's commands (Console,
    // About), which wait until their window is closed.
    virtual void appendConsole(std::u16string_view text) = 0;
    virtual void clearConsole() = 0;
    virtual void appendAbout(std::u16string_view text) = 0;
    virtual void setTitle(std::u16string_view text) = 0;
    virtual void runMenuCommand(std::uint32_t id) = 0;
    // Closes the console window and shows the drawing surface.
    virtual void showGraphic() = 0;
    // The applet is about to wait: what it printed must be out by now.
    virtual void flushConsole() = 0;

    // Events: the queue the UI thread fills, the state the event built-ins report, the
    // platform's low-memory request, and the applet's timers by its own ids (settimer's result,
    // non-zero on success; killtimer's result).
    virtual EventQueue& queue() = 0;
    virtual EventState& events() = 0;
    virtual void lowMemory() = 0;
    virtual int setTimer(int id, int milliseconds) = 0;
    virtual int killTimer(int id) = 0;
    // Typed keys in console mode. The applet is about to wait for an event (Event), for a key
    // (Key: getc), or has ended its wait (None): while it waits, characters typed on standard
    // input arrive as key events and a terminal passes each key as it is pressed. Once the applet
    // has asked for a line (gets and the prompts), only Key waits take characters, so that lines
    // typed ahead stay whole for the next gets. typedInputEnded: standard input has ended and all
    // of it has been queued, so no typed key can come any more. Window mode has neither.
    enum class KeyWait { None, Event, Key };
    virtual void waitForKeys(KeyWait wait) = 0;
    virtual bool typedInputEnded() const = 0;

    // The device's screen, which the window's drawing area matches.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual bool consoleMode() const = 0;

    // Waits, but returns early with false as soon as the runtime stops, so that a shutdown is
    // never held up by a sleeping applet.
    virtual bool sleepUnlessStopped(std::chrono::milliseconds duration) = 0;
    // Closes the host window as its Quit command does, from any thread.
    virtual void requestClose() = 0;

    // System and sound: the run's sounds (event sounds and the wave built-in's one sound), and
    // the wait cursor over the host window.
    virtual Sounds& sounds() = 0;
    virtual void setWaitCursor(bool on) = 0;

    // Serial port library.
    // A message box (no icon, OK) shown after the host window is made visible, so that it is not
    // hidden behind another program: the serial port's failures. In console mode the text goes
    // to standard error as an alert's does.
    virtual void noticeInFront(std::u16string_view text, std::u16string_view caption) = 0;
};

}  // namespace zintra
