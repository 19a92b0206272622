// The graphics built-ins on a real machine: each case runs a short applet of drawing calls and
// reads the pixels back from both images, which must always agree.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "runtime/lib/drawing_surface.h"
#include "tests/runtime/lib/value_builtins_harness.h"

namespace zintra::test {
namespace {

struct Call {
    std::string name;
    std::vector<Datum> arguments;
};

// A result of drawing: both images, what getpixel calls read, and the host's records.
struct Drawn {
    QImage window;
    QImage picture;
    std::vector<Datum> reads;
    std::vector<std::string> debugLines;
    std::vector<std::string> alerts;
    RunOutcome outcome = RunOutcome::NotLoaded;

    // The pixel of both images as 0xRRGGBB; a mismatch between them fails the test.
    QRgb at(int x, int y) const {
        EXPECT_EQ(window.pixel(x, y), picture.pixel(x, y)) << "at " << x << "," << y;
        return window.pixel(x, y) & 0xFFFFFF;
    }
};

// The null string as the argument of a call: a failed regrstr leaves it on the stack.
void pushArgument(AppletAssembler& applet, const Datum& datum) {
    // Every datum except NullString is pushed as a plain constant. A NullString is produced
    // instead by a regrstr call, whose result becomes the argument.
    if (!std::holds_alternative<NullString>(datum)) return pushConstant(applet, datum);
    // regrstr's three arguments are pushed in this order: the integer 0, the key path, then the
    // value name.
    applet.op(Op::CInt, 0).op(Op::CString, applet.addString(u"Software\\ZintraTests"));
    applet.op(Op::CString, applet.addString(u"no such value"));
    applet.op(Op::CallBI, builtinRow("regrstr"));
}

// Runs the calls in order; the results of getpixel calls are kept, in order.
Drawn draw(const std::vector<Call>& calls) {
    // The whole call list becomes one applet run once, so state set by one call, such as brush,
    // pen, font or background, carries into every later call.
    AppletAssembler applet;
    int reads = 0;
    for (const Call& c : calls) {
        for (const Datum& argument : c.arguments)
            pushArgument(applet, argument);
        applet.op(Op::CallBI, builtinRow(c.name));
        // starts_with matches getpixelR, getpixelG and getpixelB alike. Each such call adds one
        // int global, and SetG stores its result at index reads, so the nth getpixel call lands in
        // global n-1.
        if (c.name.starts_with("getpixel")) {
            applet.addGlobal(ValueType::Int);
            applet.op(Op::SetG, reads++);
        }
        // Each call's result is popped, including the NoValue that the non-getpixel built-ins
        // leave, as checked at the end of the file.
        applet.op(Op::Pop);
    }
    // Halt ends the applet normally; the tests expect RunOutcome::Halted from this point.
    applet.op(Op::Halt);
    LibraryRun run;
    Drawn drawn;
    drawn.outcome = run.run(applet);
    // Any host message fails the test, even when the case itself passes; debug lines and alerts
    // are collected separately below and checked by the tests that expect them.
    EXPECT_TRUE(run.host.messages.empty()) << ::testing::PrintToString(run.host.messages);
    // Globals 0 to reads-1 are read back in index order, the same order SetG stored them in.
    for (int i = 0; i < reads; ++i)
        drawn.reads.push_back(run.global(static_cast<std::size_t>(i)));
    drawn.window = run.host.drawingSurface().windowImage();
    drawn.picture = run.host.drawingSurface().pictureImage();
    drawn.debugLines = run.host.debugLines;
    drawn.alerts = run.host.alerts;
    return drawn;
}

// Colours in the 0xRRGGBB form that Drawn::at returns after masking off alpha.
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;

struct Pixel {
    int x, y;
    QRgb colour;
};

// what names the case in SCOPED_TRACE; pixels lists the points to check after the calls run.
struct FigureCase {
    const char* what;
    std::vector<Call> calls;
    std::vector<Pixel> pixels;
};

// Each figure's painted and unpainted edges: right and bottom edges bound it and stay unpainted,
// a line leaves out its end point.
TEST(GraphicsFigures, EdgesFollowThePlatformConventions) {
    const Call redBrush{"setbrushattr", {255, 0, 0}};
    // Worked example for rect {10, 10, 20, 20}: the black pen covers columns and rows 10 to 19,
    // the brush fills 15,15 red, and 20,15 and 15,20 stay white. Giving the corners swapped paints
    // the same square. With setpenattr's first argument 5 the outline goes: the fill runs 10 to 18
    // and 19 stays white. A line from 10,10 to 20,10 paints x 10 to 19; drawn backwards it paints
    // 20 down to 11.
    const std::vector<FigureCase> cases = {
        {"rect", {redBrush, {"rect", {10, 10, 20, 20}}},
         {{10, 10, kBlack}, {19, 19, kBlack}, {19, 10, kBlack}, {15, 15, kRed},
          {20, 15, kWhite}, {15, 20, kWhite}, {9, 9, kWhite}}},
        {"rect given from its bottom-right corner", {redBrush, {"rect", {20, 20, 10, 10}}},
         {{10, 10, kBlack}, {19, 19, kBlack}, {20, 20, kWhite}, {15, 15, kRed}}},
        {"rect without a pen is one pixel smaller",
         {redBrush, {"setpenattr", {5, 1, 0, 0, 0}}, {"rect", {10, 10, 20, 20}}},
         {{10, 10, kRed}, {18, 18, kRed}, {19, 19, kWhite}, {19, 10, kWhite}}},
        {"line", {{"line", {10, 10, 20, 10}}},
         {{10, 10, kBlack}, {19, 10, kBlack}, {20, 10, kWhite}, {9, 10, kWhite}}},
        {"line backwards", {{"line", {20, 10, 10, 10}}},
         {{20, 10, kBlack}, {11, 10, kBlack}, {10, 10, kWhite}}},
        {"line of one point draws nothing", {{"line", {10, 10, 10, 10}}}, {{10, 10, kWhite}}},
        {"blue pen", {{"setpenattr", {0, 0, 0, 0, 255}}, {"line", {10, 10, 10, 20}}},
         {{10, 10, kBlue}, {10, 19, kBlue}, {10, 20, kWhite}}},
        {"wide pen", {{"setpenattr", {0, 5, 0, 0, 255}}, {"line", {10, 30, 40, 30}}},
         {{25, 28, kBlue}, {25, 32, kBlue}, {25, 34, kWhite}}},
        {"ellipse", {redBrush, {"ellipse", {10, 10, 31, 21}}},
         {{20, 15, kRed}, {10, 15, kBlack}, {31, 15, kWhite}, {20, 21, kWhite}, {10, 10, kWhite}}},
        {"circle", {redBrush, {"circle", {50, 50, 10}}},
         {{50, 50, kRed}, {40, 50, kBlack}, {60, 50, kWhite}, {50, 60, kWhite}}},
        {"circle of radius 0 draws nothing", {{"circle", {50, 50, 0}}},
         {{50, 50, kWhite}, {49, 49, kWhite}}},
        {"roundrect", {redBrush, {"roundrect", {10, 10, 50, 50, 20, 20}}},
         {{10, 10, kWhite}, {30, 10, kBlack}, {10, 30, kBlack}, {30, 30, kRed},
          {50, 30, kWhite}, {49, 30, kBlack}}},
        {"clearg is white whatever was chosen",
         {redBrush, {"setbkcolor", {0, 0, 255}}, {"rect", {0, 0, 240, 320}}, {"clearg", {}}},
         {{0, 0, kWhite}, {100, 100, kWhite}, {239, 319, kWhite}}},
        {"setpixel in the pixel colour, components modulo 256",
         {{"setpixelattr", {256, -1, 511}}, {"setpixel", {5, 6}}},
         {{5, 6, 0x00FFFF}, {6, 6, kWhite}}},
        {"setpixel outside changes nothing", {{"setpixel", {-1, 0}}, {"setpixel", {240, 0}}},
         {{0, 0, kWhite}, {239, 0, kWhite}}},
    };
    // Each case builds and runs its own applet, so no state carries over between cases.
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn drawn = draw(c.calls);
        EXPECT_EQ(drawn.outcome, RunOutcome::Halted);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(drawn.at(p.x, p.y), p.colour) << "pixel " << p.x << "," << p.y;
        // Comparing the whole images checks every pixel, not just the listed ones.
        EXPECT_EQ(drawn.window, drawn.picture);
    }
}

// The window is 240 by 320, as the clearg case's far corner 239,319 shows, so x -1, x 240 and y
// 320 each lie outside it.
TEST(GraphicsPixels, GetpixelReadsTheWindowAndOutsideIsWhite) {
    const Drawn drawn = draw({{"setpixelattr", {1, 2, 3}},
                              {"setpixel", {7, 8}},
                              {"getpixelR", {7, 8}},
                              {"getpixelG", {7, 8}},
                              {"getpixelB", {7, 8}},
                              {"getpixelR", {-1, 0}},
                              {"getpixelG", {240, 5}},
                              {"getpixelB", {5, 320}},
                              {"getpixelR", {0, 0}}});
    // The first three reads are the 1, 2, 3 set by setpixelattr at 7,8. The next three are outside
    // reads, each 255. The last is untouched 0,0, which reads white's 255.
    const std::vector<Datum> expected = {1, 2, 3, 255, 255, 255, 255};
    EXPECT_EQ(drawn.reads, expected);
}

// The box behind text takes the background colour; 256 acts as 0.
TEST(GraphicsText, BackgroundCellAndColour) {
    // setbkcolor's 256 wraps to 0, so the cell behind the text is black with no red.
    const Drawn drawn = draw({{"setbkcolor", {256, 0, 0}},
                              {"settextcolor", {255, 0, 0}},
                              {"text", {10, 10, u"WWW"}}});
    // 10,10 is the text's own corner, so it shows the background cell, not the white window.
    EXPECT_EQ(drawn.at(10, 10), kBlack);
    int red = 0;
    // The box scanned is 20 by 15 from 10,10. A pixel counts if it is mostly red, not only exactly
    // kRed, so edge pixels of the glyphs count too.
    for (int y = 10; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            red += qRed(drawn.at(x, y)) > 160 && qGreen(drawn.at(x, y)) < 96;
    EXPECT_GT(red, 10) << "the glyphs are drawn in the text colour";
    // One pixel left of the text's corner lies outside the cell and stays white.
    EXPECT_EQ(drawn.at(9, 10), kWhite);
}

TEST(GraphicsText, EmptyAndNullTextDrawNothing) {
    // An empty call list gives the untouched surface, the reference for "drew nothing".
    const QImage blank = draw({}).window;
    const Drawn empty = draw({{"text", {10, 10, u""}}});
    EXPECT_EQ(empty.window, blank);
    // An empty string writes no debug line; only the null string does.
    EXPECT_TRUE(empty.debugLines.empty());
    const Drawn null = draw({{"text", {10, 10, NullString{}}}});
    // A null text argument is reported on a debug line and the run still halts normally.
    EXPECT_EQ(null.outcome, RunOutcome::Halted);
    EXPECT_EQ(null.window, blank);
    EXPECT_EQ(null.debugLines, std::vector<std::string>{"NULL Input to text() function\n"});
}

// Until the first font call the device's default font is used, not the default description;
// each font call changes what text looks like.
TEST(GraphicsText, FontsChangeTheGlyphs) {
    const Call words{"text", {0, 0, u"Wig Wag"}};
    const Call blueCells{"setbkcolor", {0, 0, 255}};
    // device differs from described, so settextdefault selects a different font from the one text
    // uses before any font call.
    const QImage device = draw({words}).window;
    const QImage described = draw({{"settextdefault", {}}, words}).window;
    // The blue background makes the unrotated text's cell cover 1,1 in blue; settextangle 900
    // gives the quarter turn described below.
    const QImage rotated =
        draw({blueCells, {"settextdefault", {}}, {"settextangle", {900}}, words}).window;
    const QImage unrotated = draw({blueCells, {"settextdefault", {}}, words}).window;
    // bold and plain differ only in setfontattr's fifth argument, 700 against 400.
    const QImage bold = draw({{"setfontattr", {u"arial", 0, 0, 0, 700, 0, 18}}, words}).window;
    const QImage plain = draw({{"setfontattr", {u"arial", 0, 0, 0, 400, 0, 18}}, words}).window;
    EXPECT_NE(device, described);
    EXPECT_NE(described, rotated);
    EXPECT_NE(bold, plain);
    // Turned a quarter counter-clockwise about its corner, the text goes up from 0,0, out of
    // the window, which stays white.
    EXPECT_EQ(unrotated.pixel(1, 1) & 0xFFFFFF, kBlue);
    EXPECT_EQ(rotated.pixel(1, 1) & 0xFFFFFF, kWhite);
    // The rotated run's whole window equals the blank one, so no part of the text or its cell
    // lands inside.
    EXPECT_EQ(rotated, draw({}).window);
}

TEST(GraphicsText, FontFailuresAndNullFace) {
    // A size of 100000 fails font creation with an alert; text is still drawn.
    const Drawn huge = draw({{"setfontattr", {u"arial", 0, 0, 0, 400, 0, 100000}},
                             {"text", {0, 0, u"still drawn"}}});
    EXPECT_EQ(huge.alerts, std::vector<std::string>{"Out of memory When Creating Font"});
    EXPECT_EQ(huge.window, draw({{"text", {0, 0, u"still drawn"}}}).window)
        << "without a font, text uses the device's default font";

    // settextdefault comes first, so after the null face is refused, text still uses the default
    // description's font, as the comparison below shows.
    const Drawn null = draw({{"settextdefault", {}},
                             {"setfontattr", {NullString{}, 0, 0, 0, 700, 0, 40}},
                             {"text", {0, 0, u"Wig"}}});
    EXPECT_EQ(null.debugLines,
              std::vector<std::string>{"SetTextFont parameter FontName cannot be Empty!\n"});
    EXPECT_EQ(null.window, draw({{"settextdefault", {}}, {"text", {0, 0, u"Wig"}}}).window);
}

// drawbitblt on a known destination (left half black, right half white) with a 2x1 bitmap of
// one blue and one yellow pixel.
TEST(GraphicsBitmaps, RasterOperations) {
    // QTemporaryDir deletes its directory, and the bitmap file in it, when it goes out of scope at
    // the end of the test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("two.bmp"));
    QImage bitmap(2, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(0, 0, 255));
    bitmap.setPixel(1, 0, qRgb(255, 255, 0));
    ASSERT_TRUE(bitmap.save(file));
    // The file path is passed to drawbitblt and drawbitmap as a UTF-16 string datum.
    const std::u16string path = file.toStdU16String();
    struct ModeCase {
        int mode;
        QRgb onBlack[2];
        QRgb onWhite[2];
    };
    // Observed per mode: 0 and 7 show the bitmap on both halves. 1 leaves black on black and shows
    // the bitmap on white. 2 shows it on black, and on white turns blue into 0xFFFF00 and yellow
    // into blue. 3 shows it on black and leaves white on white.
    const std::vector<ModeCase> cases = {
        {0, {kBlue, 0xFFFF00}, {kBlue, 0xFFFF00}},
        {1, {kBlack, kBlack}, {kBlue, 0xFFFF00}},
        {2, {kBlue, 0xFFFF00}, {0xFFFF00, kBlue}},
        {3, {kBlue, 0xFFFF00}, {kWhite, kWhite}},
        {7, {kBlue, 0xFFFF00}, {kBlue, 0xFFFF00}},
    };
    // The black brush and the default black pen fill x 0 to 119, so a bitmap at x 10 lands on
    // black and one at x 130 lands on white.
    const Call blackHalf{"setbrushattr", {0, 0, 0}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const Drawn drawn = draw({blackHalf,
                                  {"rect", {0, 0, 120, 320}},
                                  {"drawbitblt", {path, 10, 10, c.mode}},
                                  {"drawbitblt", {path, 130, 10, c.mode}}});
        EXPECT_EQ(drawn.at(10, 10), c.onBlack[0]);
        EXPECT_EQ(drawn.at(11, 10), c.onBlack[1]);
        EXPECT_EQ(drawn.at(130, 10), c.onWhite[0]);
        EXPECT_EQ(drawn.at(131, 10), c.onWhite[1]);
        // 12,10 lies just right of the two-pixel bitmap drawn at 10, so it keeps the black fill.
        EXPECT_EQ(drawn.at(12, 10), kBlack) << "the bitmap keeps its own size";
    }
    const Drawn copied = draw({{"drawbitmap", {path, 5, 6}}});
    EXPECT_EQ(copied.at(5, 6), kBlue);
    EXPECT_EQ(copied.at(6, 6), 0xFFFF00u);
    // A missing file makes both calls draw nothing, and the run halts normally. draw also requires
    // that no host message is raised.
    const Drawn missing = draw({{"drawbitmap", {u"/no/such/file.bmp", 0, 0}},
                                {"drawbitblt", {u"/no/such/file.bmp", 0, 0, 2}}});
    EXPECT_EQ(missing.outcome, RunOutcome::Halted);
    EXPECT_EQ(missing.window, draw({}).window);
}

TEST(GraphicsImages, BothImagesEqualAfterAMixOfCalls) {
    // This mix covers pen, brush, every figure kind, rotated text on a coloured cell and a pixel;
    // only equality of the two images and a change from blank are checked.
    const Drawn drawn = draw({{"setpenattr", {1, 1, 10, 200, 30}},
                              {"setbrushattr", {0, 100, 200}},
                              {"rect", {5, 5, 100, 60}},
                              {"ellipse", {30, 30, 200, 150}},
                              {"roundrect", {10, 160, 230, 300, 30, 15}},
                              {"setpenattr", {0, 3, 200, 0, 0}},
                              {"line", {0, 319, 239, 0}},
                              {"settextangle", {450}},
                              {"setbkcolor", {255, 255, 0}},
                              {"text", {60, 200, u"mixed"}},
                              {"setpixelattr", {0, 255, 0}},
                              {"setpixel", {3, 3}}});
    EXPECT_EQ(drawn.window, drawn.picture);
    EXPECT_NE(drawn.window, draw({}).window);
}

// Keep-screen only switches the flag; a system repaint refills the window surface.
TEST(GraphicsKeepScreen, SystemRepaintRestoresOrClears) {
    // This test uses a bare DrawingSurface with no applet, host or run.
    DrawingSurface surface(QSize(40, 30));
    // pixel() reports colours with red in the low byte: qRgb(255, 0, 0) reads back as 0x0000FF.
    surface.setPixel(3, 4, qRgb(255, 0, 0));
    // Keep-screen starts on, so this repaint restores the drawn pixel.
    surface.systemRepaint();
    EXPECT_EQ(surface.pixel(3, 4), 0x0000FFu) << "kept";
    surface.setKeepScreen(false);
    surface.systemRepaint();
    EXPECT_EQ(surface.pixel(3, 4), 0xFFFFFFu) << "white while keep-screen is off";
    surface.setPixel(5, 5, qRgb(0, 0, 255));
    // While keep-screen is off, drawing still updates the window at once; only repaints clear it.
    EXPECT_EQ(surface.pixel(5, 5), 0xFF0000u) << "drawing still reaches the window";
    surface.setKeepScreen(true);
    EXPECT_EQ(surface.pixel(3, 4), 0xFFFFFFu) << "the flag alone repaints nothing";
    surface.systemRepaint();
    // Repainting with keep-screen back on restores both pixels. The red one was drawn before
    // keep-screen went off, and the blue one while it was off, so the kept picture was updated
    // throughout.
    EXPECT_EQ(surface.pixel(3, 4), 0x0000FFu) << "drawn before keep-screen went off";
    EXPECT_EQ(surface.pixel(5, 5), 0xFF0000u) << "drawn while it was off";
}

// Before anything is drawn the surface holds no images, yet reads, copies, repaints and paints
// all see a white screen of its size; the first drawing then starts from that white.
TEST(GraphicsSurface, AnUndrawnSurfaceIsWhiteEverywhereItIsRead) {
    DrawingSurface surface(QSize(40, 30));
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(surface.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(surface.pixel(39, 29), 0xFFFFFFu);
    // A read outside gives 0xFFFFFFFF, which differs from the 0xFFFFFF of a white pixel inside.
    EXPECT_EQ(surface.pixel(40, 0), 0xFFFFFFFFu) << "outside stays outside";
    EXPECT_EQ(surface.windowImage(), white);
    EXPECT_EQ(surface.pictureImage(), white);
    surface.systemRepaint();
    EXPECT_EQ(surface.windowImage(), white);

    QImage screen(40, 30, QImage::Format_RGB32);
    screen.fill(Qt::black);
    // paintWindow draws only the requested rectangle, so the black fill shows where it did not
    // paint.
    QPainter painter(&screen);
    surface.paintWindow(painter, QRect(5, 5, 10, 10));
    // The painter is ended before the screen image is read back.
    painter.end();
    EXPECT_EQ(screen.pixelColor(5, 5), QColor(Qt::white)) << "the painted area is white";
    EXPECT_EQ(screen.pixelColor(4, 4), QColor(Qt::black)) << "and only that area";

    // The first drawing starts from white: both images are white except the one pixel set.
    surface.setPixel(3, 4, qRgb(255, 0, 0));
    QImage expected = white;
    expected.setPixel(3, 4, qRgb(255, 0, 0));
    EXPECT_EQ(surface.windowImage(), expected);
    EXPECT_EQ(surface.pictureImage(), expected);
}

TEST(GraphicsKeepScreen, BuiltinsSwitchTheFlag) {
    // One LibraryRun runs both applets, so the host and its surface flag persist between the two
    // runs.
    LibraryRun run;
    AppletAssembler applet;
    applet.op(Op::CallBI, builtinRow("keepscreen_off")).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(run.run(applet), RunOutcome::Halted);
    EXPECT_FALSE(run.host.drawingSurface().keepScreen());
    AppletAssembler on;
    on.op(Op::CallBI, builtinRow("keepscreen_on")).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(run.run(on), RunOutcome::Halted);
    EXPECT_TRUE(run.host.drawingSurface().keepScreen());
}

// Every graphics built-in but getpixel leaves the no-value result and takes exactly its
// arguments.
TEST(GraphicsResults, NoValueAndArgumentsTaken) {
    const std::vector<Call> calls = {
        {"clearg", {}}, {"setbkcolor", {1, 2, 3}}, {"settextcolor", {1, 2, 3}},
        {"settextangle", {10}}, {"settextdefault", {}},
        {"setfontattr", {u"arial", 1, 1, 1, 700, 8, 16}}, {"setpenattr", {1, 2, 3, 4, 5}},
        {"setbrushattr", {1, 2, 3}}, {"setpixel", {1, 1}}, {"setpixelattr", {1, 2, 3}},
        {"text", {1, 1, u"x"}}, {"line", {1, 1, 5, 5}}, {"rect", {1, 1, 5, 5}},
        {"circle", {9, 9, 3}}, {"ellipse", {1, 1, 5, 5}}, {"roundrect", {1, 1, 9, 9, 2, 2}},
        {"drawbitmap", {u"none.bmp", 0, 0}}, {"drawbitblt", {u"none.bmp", 0, 0, 1}},
        {"keepscreen_on", {}}, {"keepscreen_off", {}},
    };
    for (const Call& c : calls) {
        // callBuiltin runs a single call. argumentsTakenExactly checks that exactly the pushed
        // arguments were consumed, and results.front() is the value the call left.
        const CallOutcome outcome = callBuiltin(c.name, c.arguments);
        EXPECT_EQ(outcome.run, RunOutcome::Halted) << c.name;
        EXPECT_TRUE(outcome.argumentsTakenExactly) << c.name;
        EXPECT_EQ(outcome.results.front(), Datum{NoValue{}}) << c.name;
    }
    // getpixelG on the untouched surface returns 255, a real value rather than NoValue.
    EXPECT_EQ(resultOf("getpixelG", {0, 0}), Datum{255});
}

}  // namespace
}  // namespace zintra::test
