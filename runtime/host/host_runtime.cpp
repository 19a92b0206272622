// The runtime's life on its two threads.
#include "runtime/host/host_runtime.h"

#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include "core/memory_pool.h"
#include "runtime/engine/applet.h"
#include "runtime/host/canvas.h"
#include "runtime/host/console_frontend.h"
#include "runtime/host/host_window.h"
#include "runtime/host/line_table_file.h"
#include "runtime/host/window_frontend.h"

namespace zintra {

namespace {

constexpr std::u16string_view kHelpText =
    u"Missing Input Parameter [applet]\nRun by Command Line: znrun applet.app";
// Console mode's exit codes; window mode ends with 0 except after "Unknown File Format" or a
// file that cannot be run at all.
constexpr int kExitUnknownFormat = 1;
constexpr int kExitCannotStart = 1;
constexpr int kExitAfterError = 2;
constexpr std::chrono::milliseconds kConsoleFlushInterval{100};

// The memory pools report a failure through a plain function; this is the runtime it reaches.
HostRuntime* g_reportingRuntime = nullptr;

void reportAllocationFailure() {
    if (g_reportingRuntime) g_reportingRuntime->allocationFailed();
}

std::u16string fromUtf8(std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace

HostRuntime::HostRuntime(const RuntimeOptions& options, QSize screenSize,
                         const HandlerTable& handlers)
    : m_options(options),
      m_screenSize(screenSize),
      m_drawing(screenSize),
      m_machine(*this, handlers) {
    m_console.chargeTo(m_machine.valuePool());
    m_about.chargeTo(m_machine.valuePool());
    m_machine.setCheckBounds(options.checkBounds);
    g_reportingRuntime = this;
    setAllocationFailureReporter(&reportAllocationFailure);
    // The terminal needs no window: in console mode the applet may start before there is one.
    if (m_options.consoleMode) {
        m_input = std::make_unique<StandardInput>(STDIN_FILENO, m_queue);
        m_frontend = std::make_unique<ConsoleFrontend>(m_console, *m_input, stdout, stderr);
        // Output to a pipe or a file is buffered for speed, but never for longer than this, also
        // while the applet computes without printing.
        auto* flush = new QTimer(&m_uiContext);
        QObject::connect(flush, &QTimer::timeout, &m_uiContext,
                         [this] { m_frontend->flushConsole(); });
        flush->start(kConsoleFlushInterval);
    }
}

HostRuntime::~HostRuntime() {
    stopApplet();
    if (m_appletThread.joinable()) m_appletThread.join();
    setAllocationFailureReporter(nullptr);
    g_reportingRuntime = nullptr;
}

void HostRuntime::attachWindow(HostWindow& window) {
    m_window = &window;
    if (m_options.consoleMode) return;
    m_frontend = std::make_unique<WindowFrontend>(m_bridge, window);
    sounds().playEvent("window-new");  // the platform's "OpenProg" sound
}

void HostRuntime::setWindowMaker(std::function<HostWindow&()> maker) {
    m_windowMaker = std::move(maker);
}

HostWindow* HostRuntime::neededWindow() {
    if (m_window || !m_windowMaker) return m_window;
    m_window = &m_windowMaker();
    if (m_title) m_window->setWindowTitle(*m_title);
    return m_window;
}

void HostRuntime::setFinishedHandler(std::function<void(int)> handler) {
    m_finished = std::move(handler);
}

void HostRuntime::start(const std::string& appletPath) {
    if (appletPath.empty()) {
        m_frontend->notice(kHelpText, u"Command Line Help", BoxIcon::Warning);
        finishLater(0);
        return;
    }
    std::string reason;
    switch (checkAppletHeader(appletPath, &reason)) {
        case HeaderCheck::Unreadable:
        case HeaderCheck::TooShort:
            refuseStart(fromUtf8("znrun: " + appletPath + ": " + reason));
            return;
        case HeaderCheck::UnknownFormat:
            m_frontend->notice(u"Unknown File Format", u"Zintra:", BoxIcon::Error);
            finishLater(kExitUnknownFormat);
            return;
        case HeaderCheck::Ok:
            m_appletThread = std::thread(&HostRuntime::runAppletThread, this, appletPath);
            return;
    }
}

void HostRuntime::start(std::vector<std::uint8_t> applet, std::optional<LineTable> lines) {
    m_appletThread =
        std::thread(&HostRuntime::runAppletBytes, this, std::move(applet), std::move(lines));
}

void HostRuntime::refuseStart(std::u16string_view message) {
    m_frontend->notice(message, u"znrun", BoxIcon::Error);
    finishLater(kExitCannotStart);
}

void HostRuntime::runAppletThread(std::string path) {
    std::string note;
    std::optional<LineTable> lines = loadLineTableFor(path, note);
    if (!note.empty()) debugOutput(note + "\n");
    m_machine.setLineTable(std::move(lines));
    m_machine.runApplet(path);
    appletThreadEnded();
}

void HostRuntime::runAppletBytes(std::vector<std::uint8_t> applet, std::optional<LineTable> lines) {
    m_machine.setLineTable(std::move(lines));
    m_machine.runApplet(applet);
    appletThreadEnded();
}

void HostRuntime::appletThreadEnded() {
    {
        std::lock_guard lock(m_endMutex);
        m_appletEnded = true;
    }
    m_endChanged.notify_all();
    QMetaObject::invokeMethod(
        &m_uiContext, [this] { appletEnded(); }, Qt::QueuedConnection);
}

bool HostRuntime::hasAppletEnded() {
    std::lock_guard lock(m_endMutex);
    return m_appletEnded;
}

void HostRuntime::appletEnded() {
    if (!m_options.screenshotPath.isEmpty()) {
        // The picture with the controls over it, as the window shows them.
        QImage shot = m_drawing.pictureImage();
        QPainter painter(&shot);
        m_controls.paint(painter);
        painter.end();
        shot.save(m_options.screenshotPath);
    }
    if (m_shutdownStarted)
        completeShutdown();
    else if (m_options.consoleMode)
        finish(normalExitCode());
    // In window mode the host window stays open until the user closes it.
}

bool HostRuntime::waitForAppletEnd(std::chrono::milliseconds limit) {
    stopApplet();
    if (!m_appletThread.joinable()) return true;
    std::unique_lock lock(m_endMutex);
    if (!m_endChanged.wait_for(lock, limit, [this] { return m_appletEnded; })) return false;
    lock.unlock();
    m_appletThread.join();
    return true;
}

void HostRuntime::shutDown() {
    if (m_shutdownStarted) return;
    m_shutdownStarted = true;
    stopApplet();
    if (!m_options.consoleMode) sounds().playEvent("window-close");  // the platform's "Close"
    // A send waiting for a modal window returns once the window has ended.
    if (m_window) m_window->endModalWindows();
    if (!m_appletThread.joinable() || hasAppletEnded()) {
        completeShutdown();
        return;
    }
    QTimer::singleShot(kShutdownGrace, &m_uiContext, [this] { completeShutdown(); });
}

void HostRuntime::endBySignal(int signal) {
    m_signalExitCode = 128 + signal;
    shutDown();
}

void HostRuntime::completeShutdown() {
    if (m_shutdownCompleted) return;
    m_shutdownCompleted = true;
    if (m_window) m_window->hide();
    finish(normalExitCode());
}

void HostRuntime::requestClose() {
    QMetaObject::invokeMethod(
        &m_uiContext, [this] { shutDown(); }, Qt::QueuedConnection);
}

void HostRuntime::runtimeError(std::optional<std::string_view> message) {
    if (message) {
        m_errorShown = true;
        m_frontend->alert(fromUtf8(*message), fromUtf8(takeErrorDetails()));
    }
    m_queue.wake();
    requestClose();
}

// Called on the applet thread, as the report it belongs to.
void HostRuntime::setErrorDetails(std::string details) {
    m_errorDetails = std::move(details);
}

std::string HostRuntime::takeErrorDetails() {
    std::string details = std::move(m_errorDetails);
    m_errorDetails.clear();
    return details;
}

void HostRuntime::fatalAlert(std::string_view message) {
    m_errorShown = true;
    m_frontend->alert(fromUtf8(message), fromUtf8(takeErrorDetails()));
    finishLater(normalExitCode());
}

void HostRuntime::lowMemory() {
    m_frontend->notice(u"Out of memory", u"Zintra shell", BoxIcon::Warning);
    finishLater(0);
}

void HostRuntime::allocationFailed() {
    m_frontend->alert(u"Failed to Allocate Memory", {});
}

void HostRuntime::noticeInFront(std::u16string_view text, std::u16string_view caption) {
    if (m_options.consoleMode) {
        m_frontend->notice(text, caption, BoxIcon::None);
        return;
    }
    m_bridge.send([&] {
        m_window->show();
        m_window->notice(text, caption, BoxIcon::None);
    });
}

void HostRuntime::runMenuCommand(std::uint32_t id) {
    if (m_options.consoleMode) {
        setCommandId(id);
        m_queue.push({message::kCommand, id, 0});
        return;
    }
    m_bridge.send([this, id] { m_window->command(id); });
}

QWidget* HostRuntime::window() {
    return neededWindow();
}

QWidget* HostRuntime::controlParent() {
    HostWindow* window = neededWindow();
    return window ? window->centralWidget() : nullptr;
}

QMenu* HostRuntime::userMenu() {
    HostWindow* window = neededWindow();
    return window ? &window->userMenu() : nullptr;
}

bool HostRuntime::showMenuBar(bool visible) {
    HostWindow* window = neededWindow();
    if (!window) return false;
    window->menuBar()->setVisible(visible);
    return true;
}

void HostRuntime::command(std::uint32_t wParam) {
    if (HostWindow* window = neededWindow()) window->command(wParam);
}

void HostRuntime::setTitle(std::u16string_view text) {
    const QString title = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    m_bridge.post([this, title] {
        m_title = title;
        if (m_window) m_window->setWindowTitle(title);
    });
}

void HostRuntime::showGraphic() {
    m_bridge.send([this] {
        // Without a window there is no console window to close and nothing shown to refresh.
        if (!m_window) return;
        m_window->closeConsole();
        m_window->canvas().refresh();
    });
}

Sounds& HostRuntime::sounds() {
    std::call_once(m_soundsMade,
                   [this] { m_sounds = std::make_unique<Sounds>(makeDesktopSoundOutput()); });
    return *m_sounds;
}

void HostRuntime::setWaitCursor(bool on) {
    m_bridge.send([this, on] {
        if (on == m_waitCursorShown) return;
        m_waitCursorShown = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

int HostRuntime::setTimer(int id, int milliseconds) {
    int result = 0;
    m_bridge.send([&] { result = m_timers.set(id, milliseconds); });
    return result;
}

void HostRuntime::waitForKeys(KeyWait wait) {
    if (m_input) m_input->setWaitingForKeys(wait != KeyWait::None, wait == KeyWait::Key);
}

bool HostRuntime::typedInputEnded() const {
    return m_input && m_input->ended();
}

int HostRuntime::killTimer(int id) {
    int result = 0;
    m_bridge.send([&] { result = m_timers.kill(id); });
    return result;
}

void HostRuntime::appendConsole(std::u16string_view text) {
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

void HostRuntime::appendAbout(std::u16string_view text) {
    if (!m_about.append(text)) m_machine.outOfMemory();
}

void HostRuntime::clearConsole() {
    m_console.clear();
    m_frontend->consoleChanged();
}

bool HostRuntime::sleepUnlessStopped(std::chrono::milliseconds duration) {
    m_frontend->flushConsole();
    std::unique_lock lock(m_sleepMutex);
    return !m_stopped.wait_for(lock, duration, [this] { return !m_machine.isRunning(); });
}

void HostRuntime::stopApplet() {
    m_machine.stop();
    m_queue.wake();
    { std::lock_guard lock(m_sleepMutex); }
    m_stopped.notify_all();
    if (m_input) m_input->stop();
    m_bridge.close();
}

void HostRuntime::finish(int exitCode) {
    stopApplet();
    if (m_finishCalled) return;
    m_finishCalled = true;
    if (m_finished) m_finished(exitCode);
}

void HostRuntime::finishLater(int exitCode) {
    QMetaObject::invokeMethod(
        &m_uiContext, [this, exitCode] { finish(exitCode); }, Qt::QueuedConnection);
}

int HostRuntime::normalExitCode() const {
    if (m_signalExitCode != 0) return m_signalExitCode;
    return m_options.consoleMode && m_errorShown ? kExitAfterError : 0;
}

}  // namespace zintra
