// How long one compile of a 60,000-line program takes, from text in memory to resolved jumps.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "compiler/compiler.h"
#include "platform/code_page.h"
#include "program_generator.h"

namespace {

void compileLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    // The program is generated and converted to UTF-16 once, outside the timed loop, so each
    // iteration times compileText alone.
    const std::u16string source = zintra::utf8ToUtf16(zintra::generateProgram(lines));
    zintra::Compiler compiler;
    for (auto _ : state) {
        // A failed compile ends the run with the compiler's message instead of timing a partial
        // compile.
        if (compiler.compileText(source, "bench.zn") != zintra::CompileStatus::Success) {
            state.SkipWithError(compiler.errorText().c_str());
            break;
        }
        benchmark::DoNotOptimize(compiler.tables().code.length());
    }
    // kIsIterationInvariantRate multiplies lines by the iteration count and divides by elapsed
    // time, giving lines compiled per second.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["code bytes"] = static_cast<double>(compiler.tables().code.length());
}

BENCHMARK(compileLines)->Arg(60000)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
