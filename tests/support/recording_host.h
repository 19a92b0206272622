// The host of the tests: it records what the engine and the built-ins ask of it instead of
// showing anything, answers prompts and message boxes from scripted answers, runs the UI
// thread's work on the caller's thread, and owns the libraries' state of one run; and a readable
// description of a Value.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine/value.h"
#include "runtime/lib/control_list.h"
#include "runtime/lib/drawing_surface.h"
#include "runtime/lib/gui_host.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"
#include "runtime/lib/sound.h"
#include "tests/support/fake_sound_output.h"

namespace zintra::test {

class RecordingHost : public Host, public GuiHost {
  public:
    // Every host made after this call seeds its random source with seed (tests that repeat a
    // run of draws); std::nullopt returns to fresh entropy.
    static void seedNewHosts(std::optional<std::uint32_t> seed);

    RecordingHost();
    ~RecordingHost() override;
    RecordingHost(RecordingHost&&) noexcept;

    // EngineHost
    void runtimeError(std::optional<std::string_view> message) override;
    void fatalAlert(std::string_view message) override;
    void debugOutput(std::string_view text) override;

    // Host
    LibraryState& state() override { return *m_state; }
    bool send(std::function<void()> f) override;
    void post(std::function<void()> f) override;
    void alert(std::u16string_view text) override;
    void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) override;
    BoxAnswer ask(std::u16string_view text, std::u16string_view caption, BoxStyle style) override;
    std::u16string readLine(std::u16string_view prompt) override;
    void appendConsole(std::u16string_view text) override { console += text; }
    void clearConsole() override { console.clear(); }
    void appendAbout(std::u16string_view text) override { about += text; }
    void setTitle(std::u16string_view text) override { title = text; }
    void runMenuCommand(std::uint32_t id) override { menuCommands.push_back(id); }
    void showGraphic() override { ++graphicShown; }
    void flushConsole() override {}
    void waitForKeys(KeyWait) override {}
    bool typedInputEnded() const override { return inputEnded; }
    EventQueue& queue() override { return *m_queue; }
    EventState& events() override { return *m_events; }
    void lowMemory() override { ++lowMemoryRequests; }
    int setTimer(int id, int milliseconds) override;
    int killTimer(int id) override;
    int screenWidth() const override { return screen.first; }
    int screenHeight() const override { return screen.second; }
    bool consoleMode() const override { return true; }
    bool sleepUnlessStopped(std::chrono::milliseconds duration) override;
    void requestClose() override { ++closeRequests; }
    Sounds& sounds() override { return *m_sounds; }
    void setWaitCursor(bool on) override { waitCursor.push_back(on); }
    // Serial port library.
    void noticeInFront(std::u16string_view text, std::u16string_view caption) override;

    // GuiHost. No window: dialogs have no owner.
    QWidget* window() override { return nullptr; }
    // The controls lie over a plain widget and the User menu is a plain menu holding the
    // placeholder "None", both made on first use (the test must have a QApplication).
    // command records wParam, sets the command id and queues the command event for
    // notification code 0; it neither closes nor opens anything.
    ControlList& controls() override { return *m_controls; }
    QWidget* controlParent() override;
    QMenu* userMenu() override;
    bool showMenuBar(bool visible) override;
    void command(std::uint32_t wParam) override;
    // Made at the screen size on first use.
    DrawingSurface& drawingSurface() override;

    std::vector<std::string> errors;  // "<no message>" for the procedure without one
    std::vector<std::string> fatalAlerts;
    std::vector<std::string> messages;  // errors and fatal alerts together, in order
    std::vector<std::string> debugLines;
    std::vector<std::string> alerts;   // alert and notice texts (UTF-8), in order
    std::vector<std::string> prompts;  // ask and readLine texts (UTF-8), in order
    std::deque<std::u16string> lines;  // readLine answers, taken in order; then ""
    std::deque<BoxAnswer> answers;     // ask answers, taken in order; then BoxAnswer::None
    std::u16string console;
    std::u16string about;
    std::u16string title;
    std::vector<std::uint32_t> menuCommands;
    std::vector<std::pair<int, int>> timers;  // live timers: applet id, milliseconds
    std::pair<int, int> screen{240, 320};
    int graphicShown = 0;
    int lowMemoryRequests = 0;
    int closeRequests = 0;
    std::vector<std::uint32_t> commands;  // wParam of every command, in order
    bool menuBarVisible = true;
    bool inputEnded = false;  // what typedInputEnded reports
    bool uiClosed = false;  // when set, send runs nothing and returns false, as after a shutdown
    std::vector<bool> waitCursor;      // each cursorwait, in order
    FakeSoundOutput* sound = nullptr;  // what the run's sounds were asked to play

    // Serial port library: noticeInFront as "CAPTION: TEXT" (UTF-8), in order.
    std::vector<std::string> frontNotices;

  private:
    // Behind pointers so that a host can be moved out of the function that ran it.
    std::unique_ptr<LibraryState> m_state;
    std::unique_ptr<EventQueue> m_queue;
    std::unique_ptr<EventState> m_events;
    std::unique_ptr<Sounds> m_sounds;
    std::unique_ptr<ControlList> m_controls;
    std::unique_ptr<QWidget> m_client;
    std::unique_ptr<QMenu> m_userMenu;
    std::unique_ptr<DrawingSurface> m_drawing;
};

// "int 5", "char -56", "float 4.5", "string \"abc\"" (UTF-8), "null string", "none", "return 3",
// "link 2".
std::string describe(const Value& v);

}  // namespace zintra::test
