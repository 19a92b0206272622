// znrun-qt, the runtime with the GUI toolkit that znrun hands over to: builds the runtime and its
// host window, shows the window and runs the event loop.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/code_page.h"
#include "runtime/host/command_line.h"
#include "runtime/host/host_application.h"
#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"
#include "runtime/host/screen_size.h"
#include "runtime/host/signal_watcher.h"
#include "runtime/host/source_applet.h"
#include "runtime/lib/libraries.h"

namespace {

// An applet file, or a source compiled in memory; a compile error is reported as zncomp reports
// it, on standard error (and in a message box in window mode), and the program ends with 1.
void startApplet(zintra::HostRuntime& runtime, const zintra::CommandLine& line) {
    using namespace zintra;
    if (!isSourcePath(line.appletPath)) {
        runtime.start(line.appletPath);
        return;
    }
    SourceApplet source = compileSource(line.appletPath);
    if (source.ok) {
        runtime.start(std::move(source.applet), std::move(source.lines));
        return;
    }
    if (!line.consoleMode) std::fputs(source.report.c_str(), stderr);
    if (source.report.ends_with('\n')) source.report.pop_back();
    runtime.refuseStart(utf8ToUtf16(source.report));
}

// The runtime and its window, from the start to the end of the event loop; both are gone,
// and the applet thread with them, when this returns.
int runHost(zintra::HostApplication& app, const zintra::CommandLine& line) {
    using namespace zintra;
    const QSize screenSize = screenSizeFromEnvironment();
    // A source run has its line table at hand, so its indexes are always checked.
    const bool checkBounds = line.checkBounds || isSourcePath(line.appletPath);
    HostRuntime runtime({line.consoleMode, line.screenshotPath, checkBounds}, screenSize,
                        makeHandlerTable());
    runtime.setFinishedHandler([](int code) { QCoreApplication::exit(code); });
    const SignalWatcher watcher(runtime.loop(),
                                [&runtime](int signal) { runtime.endBySignal(signal); });
    std::unique_ptr<HostWindow> window;
    auto makeWindow = [&]() -> HostWindow& {
        window = std::make_unique<HostWindow>(runtime, screenSize);
        app.setMessageHook(
            [&window](QWidget& receiver, const QEvent& event) {
                return window->inputMessages(receiver, event);
            },
            [&runtime](const QueuedMessage& m) { runtime.queue().push(m); });
        return *window;
    };
    if (line.consoleMode) {
        // Nothing shows the window: it is built only if the applet needs it (a control, the User
        // menu, a dialog's owner), and its menus and icons cost most runs nothing.
        runtime.setWindowMaker(makeWindow);
        startApplet(runtime, line);
    } else {
        runtime.attachWindow(makeWindow());
        window->show();
        startApplet(runtime, line);
    }

    const int exitCode = app.exec();
    app.clearMessageHook();
    return runtime.endOfProgram(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zintra;
    const CommandLine line = parseCommandLine(argc, argv, displayAvailable());
    if (line.request != CommandLine::Request::Run) return answerRequest(line);
    if (const std::string problem = codePageProblem(); !problem.empty()) {
        std::fprintf(stderr, "znrun: %s\n", problem.c_str());
        return 1;
    }
    if (line.noDisplay) std::fputs("znrun: no display, running in console mode\n", stderr);
    if (line.consoleMode) qputenv("QT_QPA_PLATFORM", "offscreen");
    routeQtMessagesToDebugOutput();

    HostApplication app(argc, argv);
    // The runtime is gone when runHost returns: the serial port is closed, the applet's files are
    // flushed and closed and the registry is closed.
    const int exitCode = runHost(app, line);
#ifndef __SANITIZE_ADDRESS__
    // Tearing the toolkit down costs a console run more than its applet often does (its font
    // database loads its configuration only to free it). What the applet wrote is out and its
    // files and the registry are closed, so the process ends here. Sanitized builds tear down, for
    // the leak check.
    if (line.consoleMode) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
#endif
    return exitCode;
}
