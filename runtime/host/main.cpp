// znrun: builds the runtime and its host window, shows the window and runs the event loop.
#include <cstdio>
#include <cstdlib>

#include "runtime/host/command_line.h"
#include "runtime/host/host_application.h"
#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"
#include "runtime/host/screen_size.h"
#include "runtime/lib/libraries.h"

namespace {

// After the event loop the applet thread is normally gone; one stuck in a built-in that cannot
// be interrupted is ended with the process, as the platform ends a process's threads.
constexpr std::chrono::milliseconds kLastWait{300};

// The runtime and its window, from the start to the end of the event loop; both are gone,
// and the applet thread with them, when this returns.
int runHost(zintra::HostApplication& app, const zintra::CommandLine& line) {
    using namespace zintra;
    const QSize screenSize = screenSizeFromEnvironment();
    HostRuntime runtime({line.consoleMode, line.screenshotPath}, screenSize, makeHandlerTable());
    runtime.setFinishedHandler([](int code) { QCoreApplication::exit(code); });
    // Without a window to show, the applet starts while the window it may draw into is built.
    if (line.consoleMode) runtime.start(line.appletPath);
    HostWindow window(runtime, screenSize);
    runtime.attachWindow(window);
    app.setMessageHook(
        [&window](QWidget& receiver, const QEvent& event) {
            return window.inputMessages(receiver, event);
        },
        [&runtime](const QueuedMessage& m) { runtime.queue().push(m); });
    if (!line.consoleMode) {
        window.show();
        runtime.start(line.appletPath);
    }

    const int exitCode = app.exec();
    app.clearMessageHook();
    if (!runtime.waitForAppletEnd(kLastWait)) {
        std::fflush(stdout);
        std::_Exit(exitCode);
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zintra;
    const CommandLine line = parseCommandLine(argc, argv, displayAvailable());
    if (line.noDisplay) std::fputs("znrun: no display, running in console mode\n", stderr);
    if (line.consoleMode) qputenv("QT_QPA_PLATFORM", "offscreen");
    routeQtMessagesToDebugOutput();

    HostApplication app(argc, argv);
    // The runtime is gone when runHost returns: the applet's files are flushed and closed and
    // the registry is closed.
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
