// The runtime state of znrun and its life: the machine and the applet thread, the event queue
// and event state, the console and About texts, the bridge to the UI thread, the frontend, the
// runtime error procedure, the fatal alert and the shutdown procedure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>

#include "core/line_table.h"
#include "runtime/engine/machine.h"
#include "runtime/host/applet_timers.h"
#include "runtime/host/bridge.h"
#include "runtime/host/frontend.h"
#include "runtime/host/shared_text.h"
#include "runtime/host/standard_input.h"
#include "runtime/lib/control_list.h"
#include "runtime/lib/drawing_surface.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"
#include "runtime/lib/sound.h"

namespace zintra {

class HostWindow;

struct RuntimeOptions {
    bool consoleMode = false;
    QString screenshotPath;    // empty: none
    bool checkBounds = false;  // an index outside its array is a runtime error (line table needed)
};

class HostRuntime : public Host {
  public:
    // The applet gets this long to reach its next check of the run flag during a shutdown.
    static constexpr std::chrono::milliseconds kShutdownGrace{1000};

    // Created on the UI thread, before the window. The handler table must hold the host's rows.
    HostRuntime(const RuntimeOptions& options, QSize screenSize, const HandlerTable& handlers);
    ~HostRuntime() override;
    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    // In window mode the window must be attached before start(); in console mode the applet may
    // already run, since the window is only ever used from the UI thread's event loop.
    void attachWindow(HostWindow& window);
    // Console mode's alternative to attachWindow: the maker builds the window on the UI thread
    // the first time something needs it (a control, the User menu, the owner of a dialog), so
    // that an applet which only prints, reads and counts ticks never builds one.
    void setWindowMaker(std::function<HostWindow&()> maker);
    // Called once, on the UI thread, with the exit code when the program should end.
    void setFinishedHandler(std::function<void(int)> handler);

    // The entry point's work (after the window exists, in window mode): the command-line help for
    // an empty path, the header check, and the applet thread. Every way out ends in the finished
    // handler, called from the event loop.
    void start(const std::string& appletPath);
    // The same for applet bytes made in memory (znrun FILE.zn).
    void start(std::vector<std::uint8_t> applet, std::optional<LineTable> lines = {});
    // No applet runs: the message (a message box in window mode, standard error in console
    // mode), then the program ends with exit code 1.
    void refuseStart(std::u16string_view message);
    // After the event loop: waits up to the limit for the applet thread and joins it; false
    // when it is still inside a built-in that cannot be interrupted.
    bool waitForAppletEnd(std::chrono::milliseconds limit);

    // The shutdown procedure (WM_CLOSE), on the UI thread; a second call does nothing.
    void shutDown();
    // SIGTERM, SIGINT or SIGHUP, on the UI thread: the shutdown procedure, and the exit code
    // becomes 128 + the signal.
    void endBySignal(int signal);

    // EngineHost, on the applet thread.
    void runtimeError(std::optional<std::string_view> message) override;
    void fatalAlert(std::string_view message) override;
    void setErrorDetails(std::string details) override;

    // Host, on the applet thread.
    LibraryState& state() override { return m_library; }
    bool send(std::function<void()> f) override { return m_bridge.send(std::move(f)); }
    void post(std::function<void()> f) override { m_bridge.post(std::move(f)); }
    QWidget* window() override;
    void alert(std::u16string_view text) override { m_frontend->alert(text, {}); }
    void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) override {
        m_frontend->notice(text, caption, icon);
    }
    BoxAnswer ask(std::u16string_view text, std::u16string_view caption, BoxStyle style) override {
        return m_frontend->ask(text, caption, style);
    }
    std::u16string readLine(std::u16string_view prompt) override {
        return m_frontend->readLine(prompt);
    }
    // Both texts count against the applet's memory limit; passing it ends the applet with
    // "Running out memory".
    void appendConsole(std::u16string_view text) override;
    void clearConsole() override;
    void appendAbout(std::u16string_view text) override;
    void setTitle(std::u16string_view text) override;
    // showconsole and showabout: the Program menu's command run on the host window, waiting
    // until its window is closed. In console mode no window opens; the command is recorded.
    void runMenuCommand(std::uint32_t id) override;
    void showGraphic() override;
    void flushConsole() override { m_frontend->flushConsole(); }
    EventQueue& queue() override { return m_queue; }
    EventState& events() override { return m_events; }
    // The platform's low-memory request taken from the event queue: the out-of-memory dialog,
    // then the program ends with exit code 0.
    void lowMemory() override;
    int setTimer(int id, int milliseconds) override;
    int killTimer(int id) override;
    void waitForKeys(KeyWait wait) override;
    bool typedInputEnded() const override;
    int screenWidth() const override { return m_screenSize.width(); }
    int screenHeight() const override { return m_screenSize.height(); }
    bool consoleMode() const override { return m_options.consoleMode; }
    bool sleepUnlessStopped(std::chrono::milliseconds duration) override;
    // The close request of the Quit command and the quit built-in, from any thread.
    void requestClose() override;
    // Made on first use, so that a run without sounds never connects to the sound service.
    Sounds& sounds() override;
    void setWaitCursor(bool on) override;

    // Serial port library.
    void noticeInFront(std::u16string_view text, std::u16string_view caption) override;

    // Host: GUI controls and the User menu, on the UI thread. The controls lie over the host
    // window's client area; before the window is attached there is nowhere to put them.
    ControlList& controls() override { return m_controls; }
    QWidget* controlParent() override;
    QMenu* userMenu() override;
    bool showMenuBar(bool visible) override;
    void command(std::uint32_t wParam) override;

    DrawingSurface& drawingSurface() override { return m_drawing; }

    // "Failed to Allocate Memory", the memory pools' report.
    void allocationFailed();

    void setCommandId(std::uint32_t id) { m_events.commandId = id; }
    QSize screenSize() const { return m_screenSize; }
    Machine& machine() { return m_machine; }
    SharedText& consoleText() { return m_console; }
    SharedText& aboutText() { return m_about; }
    Bridge& bridge() { return m_bridge; }
    Frontend& frontend() { return *m_frontend; }
    HostWindow& hostWindow() { return *m_window; }
    // UI thread: whether the host window exists yet.
    bool hasWindow() const { return m_window != nullptr; }

  private:
    // UI thread: the host window, built by the maker when there is none yet; null when there is
    // neither.
    HostWindow* neededWindow();
    void runAppletThread(std::string path);
    void runAppletBytes(std::vector<std::uint8_t> applet, std::optional<LineTable> lines);
    void appletThreadEnded();
    void appletEnded();
    void completeShutdown();
    void stopApplet();
    void finish(int exitCode);
    void finishLater(int exitCode);
    std::string takeErrorDetails();
    bool hasAppletEnded();
    int normalExitCode() const;

    RuntimeOptions m_options;
    QSize m_screenSize;
    DrawingSurface m_drawing;  // outlives the window, which paints from it
    QObject m_uiContext;       // queued calls to the UI thread that must outlive a closed bridge
    Bridge m_bridge;
    EventQueue m_queue;
    EventState m_events;
    SharedText m_console;
    SharedText m_about;
    // Console mode only: standard input's one reader, for prompts and typed keys.
    std::unique_ptr<StandardInput> m_input;
    std::unique_ptr<Frontend> m_frontend;
    HostWindow* m_window = nullptr;
    std::function<HostWindow&()> m_windowMaker;
    std::optional<QString> m_title;  // UI thread: the applet's title, for a window made later
    AppletTimers m_timers{m_queue};  // UI thread
    std::function<void(int)> m_finished;
    // Ended after the applet thread (the destructor joins it first): the serial port and its
    // reader, then files, then the registry.
    LibraryState m_library;
    std::once_flag m_soundsMade;
    std::unique_ptr<Sounds> m_sounds;
    bool m_waitCursorShown = false;  // UI thread only
    Machine m_machine;
    // UI thread only. Its controls are the window's children and go with it.
    ControlList m_controls;

    std::thread m_appletThread;
    std::mutex m_endMutex;
    std::condition_variable m_endChanged;
    bool m_appletEnded = false;
    std::mutex m_sleepMutex;
    std::condition_variable m_stopped;
    std::atomic<bool> m_errorShown{false};
    std::string m_errorDetails;  // applet thread only

    int m_signalExitCode = 0;  // UI thread only, as the three below; 0: no signal
    bool m_shutdownStarted = false;
    bool m_shutdownCompleted = false;
    bool m_finishCalled = false;
};

}  // namespace zintra
