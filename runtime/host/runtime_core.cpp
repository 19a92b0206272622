// The runtime's life on its two threads.
#include "runtime/host/runtime_core.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/memory_pool.h"
#include "platform/code_page.h"
#include "runtime/engine/applet.h"
#include "runtime/host/console_frontend.h"
#include "runtime/host/line_table_file.h"
#include "runtime/host/terminal_mode.h"

namespace zintra {

namespace {

// Shown when the applet path is empty.
constexpr std::u16string_view kHelpText =
    u"Missing Input Parameter [applet]\nRun by Command Line: znrun applet.app";
// Console mode's exit codes; window mode ends with 0 except after "Unknown File Format" or a
// file that cannot be run at all.
constexpr int kExitUnknownFormat = 1;
constexpr int kExitCannotStart = 1;
// Used only when console mode has shown an error; see normalExitCode.
constexpr int kExitAfterError = 2;
constexpr std::chrono::milliseconds kConsoleFlushInterval{100};

// The memory pools report a failure through a plain function; this is the runtime it reaches.
RuntimeCore* g_reportingRuntime = nullptr;

// The pools call this plain function. It does nothing while no runtime is registered.
void reportAllocationFailure() {
    if (g_reportingRuntime) g_reportingRuntime->allocationFailed();
}

}  // namespace

RuntimeCore::RuntimeCore(std::unique_ptr<UiLoop> loop, const RuntimeOptions& options,
                         ScreenSize screen, const HandlerTable& handlers)
    : m_loop(std::move(loop)),
      m_options(options),
      m_screen(screen),
      m_bridge(*m_loop),
      m_timers(*m_loop, m_queue),
      m_machine(*this, handlers) {
    // Both texts draw on the machine's value pool. An append that fails there calls outOfMemory,
    // in appendConsole and appendAbout below.
    m_console.chargeTo(m_machine.valuePool());
    m_about.chargeTo(m_machine.valuePool());
    m_machine.setCheckBounds(options.checkBounds);
    // The runtime is registered before the reporter is installed, and the destructor removes it in
    // the reverse order. The last runtime constructed is the one that gets the reports.
    g_reportingRuntime = this;
    setAllocationFailureReporter(&reportAllocationFailure);
    // The terminal needs no window: in console mode the applet may start before there is one.
    if (m_options.consoleMode) {
        // In window mode m_frontend stays null until setFrontend, and start dereferences it. So in
        // window mode, setFrontend must come before start.
        m_input = std::make_unique<StandardInput>(STDIN_FILENO, m_queue);
        m_frontend = std::make_unique<ConsoleFrontend>(m_console, *m_input, stdout, stderr);
        // Output to a pipe or a file is buffered for speed, but never for longer than this, also
        // while the applet computes without printing.
        m_loop->startTimer(kConsoleFlushInterval, [this] { m_frontend->flushConsole(); });
    }
}

// The applet thread is joined before the reporter goes, so the applet can no longer reach this
// runtime while it is being torn down.
RuntimeCore::~RuntimeCore() {
    endAppletThread();
    setAllocationFailureReporter(nullptr);
    g_reportingRuntime = nullptr;
}

// joinable is false when no thread was started or waitForAppletEnd already joined it. A second
// call then only stops the applet again.
void RuntimeCore::endAppletThread() {
    stopApplet();
    if (m_appletThread.joinable()) m_appletThread.join();
}

void RuntimeCore::setFinishedHandler(std::function<void(int)> handler) {
    m_finished = std::move(handler);
}

// Finishing is posted, not called, so the handler runs from the loop after start has returned.
void RuntimeCore::start(const std::string& appletPath) {
    if (appletPath.empty()) {
        m_frontend->notice(kHelpText, u"Command Line Help", BoxIcon::Warning);
        finishLater(0);
        return;
    }
    std::string reason;
    // The header check gives four outcomes. An unreadable or too-short file exits with 1 and a
    // message such as "znrun: a.app: " followed by the reason. An unknown format exits with 1. An
    // Ok header starts the applet thread, whose end leads on to the finished handler.
    switch (checkAppletHeader(appletPath, &reason)) {
        case HeaderCheck::Unreadable:
        case HeaderCheck::TooShort:
            refuseStart(utf8ToUtf16("znrun: " + appletPath + ": " + reason));
            return;
        case HeaderCheck::UnknownFormat:
            m_frontend->notice(u"Unknown File Format", u"Zintra:", BoxIcon::Error);
            finishLater(kExitUnknownFormat);
            return;
        case HeaderCheck::Ok:
            m_appletThread = std::thread(&RuntimeCore::runAppletThread, this, appletPath);
            return;
    }
}

void RuntimeCore::start(std::vector<std::uint8_t> applet, std::optional<LineTable> lines) {
    m_appletThread =
        std::thread(&RuntimeCore::runAppletBytes, this, std::move(applet), std::move(lines));
}

void RuntimeCore::refuseStart(std::u16string_view message) {
    m_frontend->notice(message, u"znrun", BoxIcon::Error);
    finishLater(kExitCannotStart);
}

// Runs on the applet thread. The line table is loaded for the path, and any note from loading goes
// to debug output. Then the machine runs the applet.
void RuntimeCore::runAppletThread(std::string path) {
    std::string note;
    std::optional<LineTable> lines = loadLineTableFor(path, note);
    if (!note.empty()) debugOutput(note + "\n");
    m_machine.setLineTable(std::move(lines));
    m_machine.runApplet(path);
    appletThreadEnded();
}

void RuntimeCore::runAppletBytes(std::vector<std::uint8_t> applet, std::optional<LineTable> lines) {
    m_machine.setLineTable(std::move(lines));
    m_machine.runApplet(applet);
    appletThreadEnded();
}

// The flag is set under the mutex before the notify, so a waiter's predicate cannot miss it. The
// rest of the ending is posted to the UI thread.
void RuntimeCore::appletThreadEnded() {
    {
        std::lock_guard lock(m_endMutex);
        m_appletEnded = true;
    }
    m_endChanged.notify_all();
    m_loop->post([this] { appletEnded(); });
}

bool RuntimeCore::hasAppletEnded() {
    std::lock_guard lock(m_endMutex);
    return m_appletEnded;
}

// UI thread. During a shutdown, this completes it at once instead of waiting out the grace period.
void RuntimeCore::appletEnded() {
    if (!m_options.screenshotPath.empty()) saveScreenshot();
    if (m_shutdownStarted)
        completeShutdown();
    else if (m_options.consoleMode)
        finish(normalExitCode());
    // In window mode the host window stays open until the user closes it.
}

// The applet is asked to stop first. There is nothing to wait for when no thread is joinable. On a
// timeout the thread is left unjoined.
bool RuntimeCore::waitForAppletEnd(std::chrono::milliseconds limit) {
    stopApplet();
    if (!m_appletThread.joinable()) return true;
    std::unique_lock lock(m_endMutex);
    if (!m_endChanged.wait_for(lock, limit, [this] { return m_appletEnded; })) return false;
    lock.unlock();
    m_appletThread.join();
    return true;
}

// _Exit runs no destructors and does not flush stdio. That is why standard output is flushed here
// and the terminal restored first. The destructor would otherwise wait forever on a stuck applet
// thread.
int RuntimeCore::endOfProgram(int exitCode) {
    constexpr std::chrono::milliseconds kLastWait{300};
    if (waitForAppletEnd(kLastWait)) return exitCode;
    std::fflush(stdout);
    // The runtime's teardown, which gives the terminal its settings back, is skipped here.
    restoreTerminalMode();
    std::_Exit(exitCode);
}

// The modal windows end before anything else, so that a send waiting on one returns. If the applet
// is still running, it gets kShutdownGrace. If it ends sooner, appletEnded completes the shutdown,
// and m_shutdownCompleted turns whichever comes second into a no-op.
void RuntimeCore::shutDown() {
    if (m_shutdownStarted) return;
    m_shutdownStarted = true;
    stopApplet();
    if (!m_options.consoleMode) sounds().playEvent("window-close");  // the platform's "Close"
    endModalWindows();
    if (!m_appletThread.joinable() || hasAppletEnded()) {
        completeShutdown();
        return;
    }
    m_loop->runLater(kShutdownGrace, [this] { completeShutdown(); });
}

// For example, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
void RuntimeCore::endBySignal(int signal) {
    m_signalExitCode = 128 + signal;
    shutDown();
}

void RuntimeCore::completeShutdown() {
    if (m_shutdownCompleted) return;
    m_shutdownCompleted = true;
    hideWindow();
    finish(normalExitCode());
}

// Posting lets any thread ask, while shutDown itself runs only on the UI thread.
void RuntimeCore::requestClose() {
    m_loop->post([this] { shutDown(); });
}

// Applet thread. With a message, the error counts for console mode's exit code and the alert shows
// the stored details. Without one, only the close request follows.
void RuntimeCore::runtimeError(std::optional<std::string_view> message) {
    if (message) {
        m_errorShown = true;
        m_frontend->alert(utf8ToUtf16(*message), utf8ToUtf16(takeErrorDetails()));
    }
    // Wakes an applet waiting on the event queue, so it can see the stop.
    m_queue.wake();
    requestClose();
}

// Called on the applet thread, as the report it belongs to.
void RuntimeCore::setErrorDetails(std::string details) {
    m_errorDetails = std::move(details);
}

std::string RuntimeCore::takeErrorDetails() {
    // A moved-from string has an unspecified value; clearing it makes sure the next report starts
    // empty.
    std::string details = std::move(m_errorDetails);
    m_errorDetails.clear();
    return details;
}

// Ends through finish, not the shutdown procedure: no close sound and no ending of modal windows.
void RuntimeCore::fatalAlert(std::string_view message) {
    m_errorShown = true;
    m_frontend->alert(utf8ToUtf16(message), utf8ToUtf16(takeErrorDetails()));
    finishLater(normalExitCode());
}

void RuntimeCore::lowMemory() {
    m_frontend->notice(u"Out of memory", u"Zintra shell", BoxIcon::Warning);
    finishLater(0);
}

// Only a message; the program goes on.
void RuntimeCore::allocationFailed() {
    m_frontend->alert(u"Failed to Allocate Memory", {});
}

void RuntimeCore::noticeInFront(std::u16string_view text, std::u16string_view caption) {
    m_frontend->notice(text, caption, BoxIcon::None);
}

// The command id is stored in the event state and also sent as the queued message's wParam.
void RuntimeCore::runMenuCommand(std::uint32_t id) {
    setCommandId(id);
    m_queue.push({message::kCommand, id, 0});
}

// call_once means that, even with first uses on two threads, exactly one Sounds is made.
Sounds& RuntimeCore::sounds() {
    std::call_once(m_soundsMade,
                   [this] { m_sounds = std::make_unique<Sounds>(makeDesktopSoundOutput()); });
    return *m_sounds;
}

// m_timers is touched only on the UI thread, so the call goes through the bridge. If the bridge
// does not run it, 0 is returned.
int RuntimeCore::setTimer(int id, int milliseconds) {
    int result = 0;
    m_bridge.send([&] { result = m_timers.set(id, milliseconds); });
    return result;
}

int RuntimeCore::killTimer(int id) {
    int result = 0;
    m_bridge.send([&] { result = m_timers.kill(id); });
    return result;
}

// KeyWait::Key waits for a key, and any other value except None waits without it. Window mode has
// no reader, so this does nothing there.
void RuntimeCore::waitForKeys(KeyWait wait) {
    if (m_input) m_input->setWaitingForKeys(wait != KeyWait::None, wait == KeyWait::Key);
}

bool RuntimeCore::typedInputEnded() const {
    return m_input && m_input->ended();
}

// An empty text reaches neither the pool nor the frontend. A failed append is not reported to the
// frontend.
void RuntimeCore::appendConsole(std::u16string_view text) {
    if (text.empty()) return;
    if (!m_console.append(text)) {
        m_machine.outOfMemory();
        return;
    }
    m_frontend->consoleChanged();
    // In console mode the text has gone to standard output and nothing else reads it: no copy is
    // kept, so an applet may print without end.
    if (m_options.consoleMode) m_console.clear();
}

void RuntimeCore::appendAbout(std::u16string_view text) {
    if (!m_about.append(text)) m_machine.outOfMemory();
}

void RuntimeCore::clearConsole() {
    m_console.clear();
    m_frontend->consoleChanged();
}

// The console is flushed first, so printed text appears before the pause. Returns true only when
// the whole duration passed with the machine still running.
bool RuntimeCore::sleepUnlessStopped(std::chrono::milliseconds duration) {
    m_frontend->flushConsole();
    std::unique_lock lock(m_sleepMutex);
    return !m_stopped.wait_for(lock, duration, [this] { return !m_machine.isRunning(); });
}

// Each step releases the applet thread from one kind of wait: the run flag, the event queue, a
// sleep, standard input and the bridge.
void RuntimeCore::stopApplet() {
    m_machine.stop();
    m_queue.wake();
    { std::lock_guard lock(m_sleepMutex); }
    m_stopped.notify_all();
    if (m_input) m_input->stop();
    m_bridge.close();
}

// The applet is stopped on every call. The handler is called at most once, and not at all if none
// was set.
void RuntimeCore::finish(int exitCode) {
    stopApplet();
    if (m_finishCalled) return;
    m_finishCalled = true;
    if (m_finished) m_finished(exitCode);
}

void RuntimeCore::finishLater(int exitCode) {
    m_loop->post([this, exitCode] { finish(exitCode); });
}

// A signal's code wins: SIGTERM after a shown error in console mode gives 143, not 2.
int RuntimeCore::normalExitCode() const {
    if (m_signalExitCode != 0) return m_signalExitCode;
    return m_options.consoleMode && m_errorShown ? kExitAfterError : 0;
}

}  // namespace zintra
