// The host window's drawing area with a running applet: its size, the repaints the system asks
// for with keep-screen on and off, and the screen updates that follow the applet's drawing.
#include <QApplication>
#include <QScreen>
#include <QTest>

#include "runtime/host/canvas.h"
#include "runtime/lib/drawing_surface.h"
#include "tests/runtime/host/host_fixture.h"

namespace zintra::test {
namespace {

class CanvasTest : public HostFixture {
  protected:
    std::uint32_t surfacePixel(int x, int y) {
        return runtime().drawingSurface().pixel(x, y);
    }
    // What the screen shows of the drawing area, as the windowing system holds it.
    QColor shown(int x, int y) {
        const QPoint at = window().canvas().mapTo(&window(), QPoint(x, y));
        const QPixmap shot = window().screen()->grabWindow(window().winId());
        return shot.toImage().pixelColor(at);
    }
    // Ends the applet's getc; a command event (the console's) does not.
    void wake() { runtime().queue().push({message::kKeyUp, 'X', 0}); }
};

constexpr std::uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A red square at 10,10 (or at 60,60 with second), drawn with the red brush.
Script& redSquare(Script& s, int at) {
    s.number(255).number(0).number(0).run("setbrushattr");
    return s.number(at).number(at).number(at + 30).number(at + 30).run("rect");
}

TEST_F(CanvasTest, DrawingAreaHasExactlyTheScreenSize) {
    Script s;
    s.call("screenx").printResult().call("screeny").printResult().putsl(u"ready");
    s.number(1).call("event").pop().halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready"));
    EXPECT_EQ(window().canvas().size(), kScreen);
    EXPECT_EQ(window().centralWidget(), &window().canvas());
    EXPECT_GE(window().height(), kScreen.height()) << "the menu bar sits above the area";
    EXPECT_EQ(consoleLines()[0], u"480");
    EXPECT_EQ(consoleLines()[1], u"640");
}

// Covered by the console window while keep-screen is off, the drawing is gone; after
// keepscreen_on the next system repaint brings back all of it, also what was drawn meanwhile.
TEST_F(CanvasTest, KeepScreenDecidesWhatACoveredWindowShowsAgain) {
    Script s;
    redSquare(s, 10).run("keepscreen_off").putsl(u"off").run("getc");
    redSquare(s, 60).putsl(u"drawn").run("getc");
    s.run("keepscreen_on").putsl(u"on").run("getc").halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"off"));
    EXPECT_EQ(surfacePixel(20, 20), kRed);
    onNextModal([](QWidget& modal) { modal.close(); });
    window().command(command::kConsole);
    ASSERT_TRUE(modalHandled());
    ASSERT_TRUE(waitFor([&] { return surfacePixel(20, 20) == kWhite; }))
        << "uncovered with keep-screen off: white";

    wake();
    ASSERT_TRUE(waitForConsole(u"drawn"));
    EXPECT_EQ(surfacePixel(70, 70), kRed) << "drawing goes on reaching the window";
    window().canvas().uncovered();
    ASSERT_TRUE(waitFor([&] { return surfacePixel(70, 70) == kWhite; }));

    wake();
    ASSERT_TRUE(waitForConsole(u"on"));
    EXPECT_EQ(surfacePixel(20, 20), kWhite) << "keepscreen_on itself repaints nothing";
    window().canvas().uncovered();
    ASSERT_TRUE(waitFor([&] { return surfacePixel(20, 20) == kRed; }));
    EXPECT_EQ(surfacePixel(70, 70), kRed);
    EXPECT_EQ(runtime().drawingSurface().windowImage(),
              runtime().drawingSurface().pictureImage());
}

// Thousands of calls become a few screen updates, and the last figure drawn always shows.
TEST_F(CanvasTest, TheScreenCatchesUpWithTheLastFigure) {
    Script s;
    s.number(0).number(0).number(255).run("setpixelattr");
    for (int i = 0; i < 2000; ++i)
        s.number(i % 200).number(150 + i / 200).run("setpixel");
    redSquare(s, 300).putsl(u"done").number(1).call("event").pop().halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"done"));
    EXPECT_TRUE(waitFor([&] { return shown(310, 310) == QColor(Qt::red); }));
    EXPECT_EQ(shown(5, 150), QColor(Qt::blue));
    EXPECT_EQ(shown(5, 100), QColor(Qt::white));
}

}  // namespace
}  // namespace zintra::test
