// znrun: runs a console applet that can only call built-ins of the plain libraries on a loop of
// its own, so that such a run never loads the GUI toolkit; every other run it hands over to the
// window runtime (window_runtime_start.h) before it has read or written anything.
#include <cstdio>
#include <memory>

#include "platform/code_page.h"
#include "runtime/engine/applet.h"
#include "runtime/engine/builtin_use.h"
#include "runtime/host/command_line.h"
#include "runtime/host/poll_loop.h"
#include "runtime/host/runtime_core.h"
#include "runtime/host/screen_setting.h"
#include "runtime/host/signal_watcher.h"
#include "runtime/host/source_applet.h"
#include "runtime/host/window_runtime_start.h"
#include "runtime/lib/plain_libraries.h"

namespace {

using namespace zintra;

// Whether the plain table serves every built-in the applet could call. An applet that cannot be
// loaded, and a source that does not compile, call none: the plain runtime reports them as the
// window runtime would.
bool plainRunServes(const HandlerTable& handlers, const CommandLine& line,
                    const SourceApplet& source) {
    if (line.appletPath.empty()) return true;
    Applet applet;
    const LoadResult loaded = isSourcePath(line.appletPath)
                                  ? (source.ok ? applet.load(source.applet) : LoadResult::Refused)
                                  : applet.load(line.appletPath);
    return loaded != LoadResult::Loaded || servesEveryCall(handlers, applet.code());
}

void startApplet(RuntimeCore& runtime, const CommandLine& line, SourceApplet source) {
    if (!isSourcePath(line.appletPath)) {
        runtime.start(line.appletPath);
        return;
    }
    if (source.ok) {
        runtime.start(std::move(source.applet), std::move(source.lines));
        return;
    }
    if (source.report.ends_with('\n')) source.report.pop_back();
    runtime.refuseStart(utf8ToUtf16(source.report));
}

int runPlain(const CommandLine& line, SourceApplet source, const HandlerTable& handlers) {
    auto ownedLoop = std::make_unique<PollLoop>();
    PollLoop& loop = *ownedLoop;
    // A source run has its line table at hand, so its indexes are always checked.
    const bool checkBounds = line.checkBounds || isSourcePath(line.appletPath);
    RuntimeCore runtime(std::move(ownedLoop), {true, {}, checkBounds}, fixedScreenFromEnvironment(),
                        handlers);
    runtime.setFinishedHandler([&loop](int code) { loop.quit(code); });
    const SignalWatcher watcher(loop, [&runtime](int signal) { runtime.endBySignal(signal); });
    startApplet(runtime, line, std::move(source));
    return runtime.endOfProgram(loop.run());
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv, displayAvailable());
    if (line.request != CommandLine::Request::Run) return answerRequest(line);
    if (const std::string problem = codePageProblem(); !problem.empty()) {
        std::fprintf(stderr, "znrun: %s\n", problem.c_str());
        return 1;
    }
    if (!line.consoleMode || !line.screenshotPath.empty() || screenSetting() == "desktop")
        return startWindowRuntime(argv);
    SourceApplet source;
    if (isSourcePath(line.appletPath)) source = compileSource(line.appletPath);
    const HandlerTable handlers = makePlainHandlerTable();
    if (!plainRunServes(handlers, line, source)) return startWindowRuntime(argv);
    if (line.noDisplay) std::fputs("znrun: no display, running in console mode\n", stderr);
    // The runtime is gone when runPlain returns: the serial port is closed, the applet's files
    // are flushed and closed and the registry is closed.
    return runPlain(line, std::move(source), handlers);
}
