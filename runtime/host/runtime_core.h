// The runtime state of znrun and its life, without a window: the machine and the applet thread,
// the event queue and event state, the console and About texts, the bridge to the UI thread,
// the frontend, timers, the runtime error procedure, the fatal alert and the shutdown procedure.
// It needs no GUI toolkit: console runs of applets that draw nothing use it as it is, on a loop
// of their own; the window host builds on it with Qt's loop.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/line_table.h"
#include "runtime/engine/machine.h"
#include "runtime/host/applet_timers.h"
#include "runtime/host/bridge.h"
#include "runtime/host/frontend.h"
#include "runtime/host/screen_setting.h"
#include "runtime/host/shared_text.h"
#include "runtime/host/standard_input.h"
#include "runtime/host/ui_loop.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"
#include "runtime/lib/sound.h"

namespace zintra {

struct RuntimeOptions {
    bool consoleMode = false;
    std::string screenshotPath;  // empty: none
    bool checkBounds = false;  // an index outside its array is a runtime error (line table needed)
};

class RuntimeCore : public Host {
  public:
    // The applet gets this long to reach its next check of the run flag during a shutdown.
    static constexpr std::chrono::milliseconds kShutdownGrace{1000};

    // Created on the loop's thread, the UI thread. The handler table must hold the host's rows.
    RuntimeCore(std::unique_ptr<UiLoop> loop, const RuntimeOptions& options, ScreenSize screen,
                const HandlerTable& handlers);
    ~RuntimeCore() override;
    RuntimeCore(const RuntimeCore&) = delete;
    RuntimeCore& operator=(const RuntimeCore&) = delete;

    // Called once, on the UI thread, with the exit code when the program should end.
    void setFinishedHandler(std::function<void(int)> handler);

    // The entry point's work (after the window exists, in window mode): the command-line help for
    // an empty path, the header check, and the applet thread. Every way out ends in the finished
    // handler, called from the loop.
    void start(const std::string& appletPath);
    // The same for applet bytes made in memory (znrun FILE.zn).
    void start(std::vector<std::uint8_t> applet, std::optional<LineTable> lines = {});
    // No applet runs: the message (a message box in window mode, standard error in console
    // mode), then the program ends with exit code 1.
    void refuseStart(std::u16string_view message);
    // After the loop: waits up to the limit for the applet thread and joins it; false when it is
    // still inside a built-in that cannot be interrupted.
    bool waitForAppletEnd(std::chrono::milliseconds limit);
    // After the loop, in main: the loop's exit code once the applet thread has ended. An applet
    // still inside a built-in that cannot be interrupted a moment later is ended with the
    // process, as the platform ends a process's threads.
    int endOfProgram(int exitCode);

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
    // Without a window the title is shown nowhere, there is no graphic to show, and no cursor.
    void setTitle(std::u16string_view) override {}
    void showGraphic() override {}
    void setWaitCursor(bool) override {}
    // showconsole and showabout. Without a window no window opens; the command is recorded.
    void runMenuCommand(std::uint32_t id) override;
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
    int screenWidth() const override { return m_screen.width; }
    int screenHeight() const override { return m_screen.height; }
    bool consoleMode() const override { return m_options.consoleMode; }
    bool sleepUnlessStopped(std::chrono::milliseconds duration) override;
    // The close request of the Quit command and the quit built-in, from any thread.
    void requestClose() override;
    // Made on first use, so that a run without sounds never connects to the sound service.
    Sounds& sounds() override;
    // Serial port library. Without a window the text goes to standard error as an alert's does.
    void noticeInFront(std::u16string_view text, std::u16string_view caption) override;

    // "Failed to Allocate Memory", the memory pools' report.
    void allocationFailed();

    void setCommandId(std::uint32_t id) { m_events.commandId = id; }
    Machine& machine() { return m_machine; }
    SharedText& consoleText() { return m_console; }
    SharedText& aboutText() { return m_about; }
    Bridge& bridge() { return m_bridge; }
    Frontend& frontend() { return *m_frontend; }
    UiLoop& loop() { return *m_loop; }

  protected:
    // Stops the applet and joins its thread; a derived runtime calls it first in its destructor,
    // so that the applet never outlives what the derived part owns.
    void endAppletThread();
    const RuntimeOptions& options() const { return m_options; }
    ScreenSize screen() const { return m_screen; }
    // Window mode's frontend, set before the applet starts.
    void setFrontend(std::unique_ptr<Frontend> frontend) { m_frontend = std::move(frontend); }
    // UI thread. The applet has ended and the screenshot was asked for.
    virtual void saveScreenshot() {}
    // UI thread, during the shutdown: modal windows end (a send waiting for one returns once it
    // has), and the window goes once the shutdown is complete.
    virtual void endModalWindows() {}
    virtual void hideWindow() {}

  private:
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

    // First made, last gone: every queued call and timer of the members below runs on it.
    std::unique_ptr<UiLoop> m_loop;
    RuntimeOptions m_options;
    ScreenSize m_screen;
    Bridge m_bridge;
    EventQueue m_queue;
    EventState m_events;
    SharedText m_console;
    SharedText m_about;
    // Console mode only: standard input's one reader, for prompts and typed keys.
    std::unique_ptr<StandardInput> m_input;
    std::unique_ptr<Frontend> m_frontend;
    AppletTimers m_timers;  // UI thread
    std::function<void(int)> m_finished;
    // Ended after the applet thread (the destructor joins it first): the serial port and its
    // reader, then files, then the registry.
    LibraryState m_library;
    std::once_flag m_soundsMade;
    std::unique_ptr<Sounds> m_sounds;
    Machine m_machine;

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
