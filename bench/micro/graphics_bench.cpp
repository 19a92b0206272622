// The drawing built-ins' cost per call, run as an applet's loop in console mode, beside their
// limit: the same QPainter work done twice on two screen-size QImages in plain C++. And 100,000
// setpixel calls with the host window's drawing area shown and repainting, against console mode.
#include <benchmark/benchmark.h>

#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "runtime/engine/machine.h"
#include "runtime/host/canvas.h"
#include "runtime/lib/drawing_surface.h"
#include "runtime/lib/libraries.h"
#include "tests/support/applet_assembler.h"
#include "tests/support/recording_host.h"

namespace zintra {
namespace {

// Calls per applet run, and paint rounds per timed iteration of limit, so ns/call compares like
// with like.
constexpr std::int32_t kCalls = 20'000;
// setpixelRun's loop uses 240 as the row width, matching this screen's width.
const QSize kScreen(240, 320);

// One built-in call to measure: its name, the integer arguments pushed in order, and whether a
// string argument follows them.
struct Drawing {
    const char* builtin;
    std::vector<std::int32_t> arguments;
    bool text = false;  // the last argument is the string "Hello, Zintra"
};

const Drawing kSetpixel{"setpixel", {10, 10}};
const Drawing kLine{"line", {0, 0, 200, 150}};
const Drawing kRect{"rect", {10, 10, 100, 80}};
const Drawing kText{"text", {10, 10}, true};

// for (i = 0; i < calls; i++) builtin(arguments);
std::vector<std::uint8_t> loopApplet(const Drawing& d, std::int32_t calls) {
    test::AppletAssembler a;
    a.addGlobal(ValueType::Int);
    const int top = a.newLabel();
    const int done = a.newLabel();
    a.op(Op::CInt, 0).op(Op::SetG, 0).op(Op::Pop);
    a.bind(top).op(Op::GetG, 0).op(Op::CInt, calls).op(Op::LT).jump(Op::JmpZ, done);
    // Arguments are pushed in list order, then the string if any, and CallBI calls the built-in
    // found by name; its result is popped.
    for (std::int32_t argument : d.arguments)
        a.op(Op::CInt, argument);
    if (d.text) a.op(Op::CString, a.addString(u"Hello, Zintra"));
    a.op(Op::CallBI, findBuiltin(d.builtin)).op(Op::Pop);
    a.op(Op::IncGB, 0).op(Op::Pop).jump(Op::Jmp, top);
    a.bind(done).op(Op::Halt);
    return a.bytes();
}

// Success needs both a Halted outcome and no message recorded by the host.
bool runLoop(test::RecordingHost& host, const HandlerTable& handlers,
             const std::vector<std::uint8_t>& bytes) {
    Machine machine(host, handlers, 0);
    machine.load(bytes);
    return machine.run() == RunOutcome::Halted && host.messages.empty();
}

// kIsRate with kInvert turns calls × iterations over elapsed time into time per call.
void perCall(benchmark::State& state, std::int64_t calls) {
    state.counters["ns/call"] = benchmark::Counter(
        double(calls) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void builtinInConsoleMode(benchmark::State& state, const Drawing& d) {
    const std::vector<std::uint8_t> bytes = loopApplet(d, kCalls);
    const HandlerTable handlers = makeHandlerTable();
    // The host is created once, so a message from any run stays and makes every later run report
    // failure.
    test::RecordingHost host;
    for (auto _ : state)
        if (!runLoop(host, handlers, bytes)) state.SkipWithError("the applet failed");
    perCall(state, kCalls);
}

// The limit: what one call must do at least, painted on both images with fresh painters.
void limit(benchmark::State& state, const std::function<void(QPainter&)>& figure) {
    // Each of the kCalls rounds paints both images, opening and closing a QPainter on each, which
    // counts painter set-up in the limit.
    QImage window(kScreen, QImage::Format_RGB32);
    QImage picture(kScreen, QImage::Format_RGB32);
    window.fill(Qt::white);
    picture.fill(Qt::white);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kCalls; ++i) {
            for (QImage* image : {&window, &picture}) {
                QPainter p(image);
                figure(p);
            }
        }
    }
    // Reading the window's bits after the loop keeps the painting from counting as unused.
    benchmark::DoNotOptimize(window.constBits());
    perCall(state, kCalls);
}

void BM_Builtin_setpixel(benchmark::State& s) { builtinInConsoleMode(s, kSetpixel); }
void BM_Builtin_line(benchmark::State& s) { builtinInConsoleMode(s, kLine); }
void BM_Builtin_rect(benchmark::State& s) { builtinInConsoleMode(s, kRect); }
void BM_Builtin_text(benchmark::State& s) { builtinInConsoleMode(s, kText); }

void BM_Limit_setpixel(benchmark::State& s) {
    limit(s, [](QPainter& p) {
        p.setPen(QColor(Qt::black));
        p.drawPoint(10, 10);
    });
}
void BM_Limit_line(benchmark::State& s) {
    limit(s, [](QPainter& p) {
        // Pen width 0 is a cosmetic one-pixel pen.
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(0, 0, 200, 150);
    });
}
void BM_Limit_rect(benchmark::State& s) {
    limit(s, [](QPainter& p) {
        // The white brush fills the inside and the width-0 pen draws the outline.
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(10, 10, 89, 69);
    });
}
void BM_Limit_text(benchmark::State& s) {
    // The font is built once outside the timed loop; only setFont and the metrics query run per
    // call.
    QFont font;
    font.setPixelSize(13);
    const QString text = QStringLiteral("Hello, Zintra");
    limit(s, [&](QPainter& p) {
        p.setFont(font);
        const QFontMetrics metrics = p.fontMetrics();
        // The text's background box is cleared to white before drawing; the baseline sits at y +
        // ascent, so the text's top lands at y = 10.
        p.fillRect(QRect(10, 10, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
        p.setPen(Qt::black);
        p.drawText(10, 10 + metrics.ascent(), text);
    });
}

// Each built-in is registered just before its limit, so the two appear next to each other in the
// report.
BENCHMARK(BM_Builtin_setpixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limit_setpixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builtin_line)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limit_line)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builtin_rect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limit_rect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builtin_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limit_text)->Unit(benchmark::kMillisecond);

// 100,000 setpixel calls on the applet thread (moving over the screen, so each frame shows new
// pixels) while the UI thread runs its event loop; with shown, a drawing area is on screen and
// repaints from the surface as the applet draws.
void setpixelRun(benchmark::State& state, bool shown) {
    constexpr std::int32_t kPixels = 100'000;
    test::AppletAssembler a;
    a.addGlobal(ValueType::Int);
    const int top = a.newLabel();
    const int done = a.newLabel();
    a.op(Op::CInt, 0).op(Op::SetG, 0).op(Op::Pop);
    a.bind(top).op(Op::GetG, 0).op(Op::CInt, kPixels).op(Op::LT).jump(Op::JmpZ, done);
    // x = i % 240 and y = i / 240 walk the screen row by row: i = 1000 gives (40, 4).
    a.op(Op::GetG, 0).op(Op::CInt, 240).op(Op::Mod);
    a.op(Op::GetG, 0).op(Op::CInt, 240).op(Op::Div);
    a.op(Op::CallBI, findBuiltin("setpixel")).op(Op::Pop);
    a.op(Op::IncGB, 0).op(Op::Pop).jump(Op::Jmp, top);
    a.bind(done).op(Op::Halt);
    const std::vector<std::uint8_t> bytes = a.bytes();
    const HandlerTable handlers = makeHandlerTable();
    for (auto _ : state) {
        // A new host, and with shown a new canvas, each iteration, so each run draws on a fresh
        // surface.
        test::RecordingHost host;
        std::unique_ptr<Canvas> canvas;
        if (shown) {
            canvas = std::make_unique<Canvas>(host.drawingSurface());
            canvas->show();
            // Processing events once lets the canvas appear before the clock starts.
            QCoreApplication::processEvents();
        }
        // finished is atomic because the applet thread writes it while this thread polls it; ok is
        // read only after join.
        std::atomic<bool> finished{false};
        bool ok = false;
        QElapsedTimer clock;
        clock.start();
        std::thread applet([&] {
            ok = runLoop(host, handlers, bytes);
            finished = true;
        });
        // The UI thread pumps events for up to 5 ms at a time, letting the canvas repaint while
        // the applet draws.
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        applet.join();
        // Manual time covers thread start, the run and the event pumping, but not the canvas's
        // creation.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) state.SkipWithError("the applet failed");
    }
}

void BM_Setpixel100k_Console(benchmark::State& s) { setpixelRun(s, false); }
void BM_Setpixel100k_WindowShown(benchmark::State& s) { setpixelRun(s, true); }
BENCHMARK(BM_Setpixel100k_Console)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Setpixel100k_WindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zintra

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication is constructed, so no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Benchmarks run on the main thread, which owns the QApplication; setpixelRun starts its own
    // applet thread.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
