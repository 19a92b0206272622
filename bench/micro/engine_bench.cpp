// The interpreter's speed on three loops (counting, call/return, string concatenation), each
// reported as instructions per second, beside a C loop that does the same work.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "runtime/engine/machine.h"
#include "tests/support/applet_assembler.h"

namespace zintra {
namespace {

constexpr std::int32_t kIterations = 1'000'000;

// Every runtime error or fatal alert sets failed, which is never cleared, so a failure in one run
// marks all later runs of the same benchmark; debug output is dropped.
class QuietHost : public EngineHost {
  public:
    void runtimeError(std::optional<std::string_view>) override { failed = true; }
    void fatalAlert(std::string_view) override { failed = true; }
    void debugOutput(std::string_view) override {}
    bool failed = false;
};

// for (i = 0; i < N; i++) BODY  -- the shape the compiler gives a for loop over a global.
// Returns the number of instructions one pass of the loop control runs.
int emitLoop(test::AppletAssembler& a, const std::function<int(test::AppletAssembler&)>& body) {
    const int top = a.newLabel();
    const int done = a.newLabel();
    // i = 0 runs once before the loop and is not counted in the per-pass total.
    a.op(Op::CInt, 0).op(Op::SetG, 0).op(Op::Pop);
    // The test is four instructions (GetG, CInt, LT, JmpZ); on the last pass JmpZ leaves for done.
    a.bind(top).op(Op::GetG, 0).op(Op::CInt, kIterations).op(Op::LT).jump(Op::JmpZ, done);
    const int bodyInstructions = body(a);
    a.op(Op::IncGB, 0).op(Op::Pop).jump(Op::Jmp, top);
    a.bind(done).op(Op::Halt);
    // Four test plus three step instructions (IncGB, Pop, Jmp) make 7 per pass before the body;
    // the final failing test and Halt are not counted.
    return 7 + bodyInstructions;
}

void runApplet(benchmark::State& state, const test::AppletAssembler& a, int perIteration) {
    const std::vector<std::uint8_t> bytes = a.bytes();
    const HandlerTable handlers = makeEngineHandlerTable();
    QuietHost host;
    for (auto _ : state) {
        // A new Machine and load each iteration, so every timed run executes the whole applet from
        // the start.
        Machine machine(host, handlers, 0);
        machine.load(bytes);
        if (machine.run() != RunOutcome::Halted || host.failed) state.SkipWithError("failed");
    }
    // For the empty loop, 7 × 1,000,000 = 7,000,000 instructions per run; kIsRate divides the
    // total over all iterations by elapsed time.
    const double instructions = double(perIteration) * kIterations * double(state.iterations());
    state.counters["instr/s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
    state.counters["loop/s"] = benchmark::Counter(double(kIterations) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_EmptyCountingLoop(benchmark::State& state) {
    test::AppletAssembler a;
    a.addGlobal(ValueType::Int);
    const int perIteration = emitLoop(a, [](test::AppletAssembler&) { return 0; });
    runApplet(state, a, perIteration);
}
BENCHMARK(BM_EmptyCountingLoop)->Unit(benchmark::kMillisecond);

void BM_CallReturnLoop(benchmark::State& state) {
    test::AppletAssembler a;
    a.addGlobal(ValueType::Int);
    const int f = a.newLabel();
    const int perIteration = emitLoop(a, [&](test::AppletAssembler& body) {
        body.jump(Op::Call, f).op(Op::Pop);
        return 2 + 4;  // Call, Pop and the callee's Link, SetRet0, UnLink, Ret
    });
    // The callee is bound after Halt, so control reaches it only through Call; the whole loop runs
    // 7 + 6 = 13 instructions per pass.
    a.bind(f).op(Op::Link, 0).op(Op::SetRet0).op(Op::UnLink).op(Op::Ret, 0);
    runApplet(state, a, perIteration);
}
BENCHMARK(BM_CallReturnLoop)->Unit(benchmark::kMillisecond);

void BM_StringConcatenation(benchmark::State& state) {
    test::AppletAssembler a;
    a.addGlobal(ValueType::Int);
    const auto left = a.addString(u"hello, ");
    const auto right = a.addString(u"world");
    const int perIteration = emitLoop(a, [&](test::AppletAssembler& body) {
        // Add on the two string constants builds the joined string, which Pop discards: 7 + 4 = 11
        // instructions per pass.
        body.op(Op::CString, left).op(Op::CString, right).op(Op::Add).op(Op::Pop);
        return 4;
    });
    runApplet(state, a, perIteration);
}
BENCHMARK(BM_StringConcatenation)->Unit(benchmark::kMillisecond);

// The same work in C++, for scale. DoNotOptimize keeps each loop from being folded away.
void BM_CEmptyCountingLoop(benchmark::State& state) {
    for (auto _ : state) {
        // The C++ loops report loop/s only, with no instruction count to compare.
        for (std::int32_t i = 0; i < kIterations; ++i)
            benchmark::DoNotOptimize(i);
    }
    state.counters["loop/s"] = benchmark::Counter(double(kIterations) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CEmptyCountingLoop)->Unit(benchmark::kMillisecond);

// noinline keeps a real call and return in the loop; ClobberMemory gives the body an effect the
// compiler must keep.
[[gnu::noinline]] int returnZero() {
    benchmark::ClobberMemory();
    return 0;
}

void BM_CCallReturnLoop(benchmark::State& state) {
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kIterations; ++i)
            benchmark::DoNotOptimize(returnZero());
    }
    state.counters["loop/s"] = benchmark::Counter(double(kIterations) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CCallReturnLoop)->Unit(benchmark::kMillisecond);

void BM_CStringConcatenation(benchmark::State& state) {
    const std::u16string left = u"hello, ";
    const std::u16string right = u"world";
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kIterations; ++i) {
            // A new joined string is constructed and destroyed on each pass.
            std::u16string joined = left + right;
            benchmark::DoNotOptimize(joined.data());
        }
    }
    state.counters["loop/s"] = benchmark::Counter(double(kIterations) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CStringConcatenation)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zintra

// BENCHMARK_MAIN supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
