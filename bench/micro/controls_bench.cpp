// The cost of the controls' calls to the UI thread: one bare round trip through the bridge, the
// cbxget built-in (interpreter, handler and round trip), and a list box filled with N items by
// lbaddstr and read back by lbgettxt. The UI thread runs Qt's event loop on the offscreen
// platform, as in console mode; the benchmarks run on a second thread, as an applet does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <QApplication>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "platform/code_page.h"
#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"
#include "runtime/lib/libraries.h"

namespace zintra {
namespace {

constexpr QSize kScreen{480, 640};

HostRuntime* g_runtime = nullptr;
const HandlerTable* g_handlers = nullptr;

std::vector<std::uint8_t> compiled(const std::string& source) {
    Compiler compiler;
    if (compiler.compileText(utf8ToUtf16(source), "bench.zn") != CompileStatus::Success) return {};
    return encodeApplet(compiler.tables(), SystemTime{});
}

bool runProgram(const std::vector<std::uint8_t>& bytes) {
    Machine machine(*g_runtime, *g_handlers, 0);
    return machine.load(bytes) == LoadResult::Loaded && machine.run() == RunOutcome::Halted;
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_runtime->send([] {});
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_BridgeRoundTrip)->UseRealTime();

void BM_CbxgetBuiltin(benchmark::State& state) {
    constexpr int kCalls = 10'000;
    const std::vector<std::uint8_t> setUp =
        compiled("main() { addcheckbox(0, 0, 9, 9, 1, \"c\"); }");
    const std::vector<std::uint8_t> calls = compiled(
        "main() { int i; for (i = 0; i < " + std::to_string(kCalls) + "; i++) cbxget(1); }");
    if (!runProgram(setUp)) state.SkipWithError("set-up failed");
    for (auto _ : state)
        if (!runProgram(calls)) state.SkipWithError("failed");
    state.counters["us/call"] =
        benchmark::Counter(double(kCalls) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    runProgram(compiled("main() { delgui(1); }"));
}
BENCHMARK(BM_CbxgetBuiltin)->UseRealTime()->Unit(benchmark::kMillisecond);

// The numbers' decimal texts sort as text, so the items land all over the list.
void BM_ListBoxFillAndRead(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    const std::vector<std::uint8_t> program = compiled(
        "main() { int i; addlistbox(0, 0, 100, 100, 9);"
        "for (i = 0; i < " +
        n +
        "; i++) lbaddstr(9, (string) i);"
        "for (i = 0; i < " +
        n +
        "; i++) lbgettxt(9, i);"
        "delgui(9); }");
    for (auto _ : state)
        if (!runProgram(program)) state.SkipWithError("failed");
    state.counters["us/item"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListBoxFillAndRead)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(30'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zintra

int main(int argc, char** argv) {
    using namespace zintra;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const HandlerTable handlers = makeHandlerTable();
    HostRuntime runtime(RuntimeOptions{true, {}}, kScreen, handlers);
    HostWindow window(runtime, kScreen);
    runtime.attachWindow(window);
    g_runtime = &runtime;
    g_handlers = &handlers;
    std::thread applet([&] {
        benchmark::RunSpecifiedBenchmarks();
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    applet.join();
    benchmark::Shutdown();
    return 0;
}
