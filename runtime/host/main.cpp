// znrun: builds the runtime and its host window, shows the window and runs the event loop.
#include <cstdio>
#include <cstdlib>

#include <QScreen>

#include "runtime/host/command_line.h"
#include "runtime/host/host_application.h"
#include "runtime/host/host_handler_table.h"
#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"
#include "runtime/lib/file_handles.h"

namespace {

// After the event loop the applet thread is normally gone; one stuck in a built-in that cannot
// be interrupted is ended with the process, as the platform ends a process's threads.
constexpr std::chrono::milliseconds kLastWait{300};

}  // namespace

int main(int argc, char** argv) {
    using namespace zintra;
    const CommandLine line = parseCommandLine(argc, argv, displayAvailable());
    if (line.noDisplay) std::fputs("znrun: no display, running in console mode\n", stderr);
    if (line.consoleMode) qputenv("QT_QPA_PLATFORM", "offscreen");
    routeQtMessagesToDebugOutput();

    HostApplication app(argc, argv);
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    HostRuntime runtime({line.consoleMode, line.screenshotPath}, screenSize,
                        makeRuntimeHandlerTable());
    HostWindow window(runtime, screenSize);
    runtime.attachWindow(window);
    runtime.setFinishedHandler([](int code) { QCoreApplication::exit(code); });
    app.setMessageHook(
        [&window](QWidget& receiver, const QEvent& event) {
            return window.inputMessages(receiver, event);
        },
        [&runtime](const QueuedMessage& m) { runtime.queue().push(m); });
    if (!line.consoleMode) window.show();
    runtime.start(line.appletPath);

    const int exitCode = app.exec();
    app.clearMessageHook();
    if (!runtime.waitForAppletEnd(kLastWait)) {
        std::fflush(stdout);
        std::_Exit(exitCode);
    }
    // Only now, with the applet thread gone, may the file table be touched from here.
    closeAllFiles();
    return exitCode;
}
