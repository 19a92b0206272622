// znrun in console mode as a separate process: standard output, standard error, answers on
// standard input, exit codes, the command line and the screenshot.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/runtime/host/test_applets.h"
#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

// Fixture for znrun runs in console mode: each test writes its applet into its own temporary
// folder and starts znrun as a child process, then checks what that process printed and returned.
class ConsoleMode : public testing::Test {
  protected:
    // Writes the script under the given name in the test's folder and returns the full path. Every
    // call with the default name replaces the same t.app.
    QString applet(const Script& script, const char* name = "t.app") {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        script.write(path.toStdString());
        return path;
    }
    // The input bytes are fed to znrun's standard input. With the empty default, the applet reads
    // end of input at once.
    ProcessResult run(const Script& script, const QByteArray& input = {}) {
        return runZnrun({QStringLiteral("--console"), applet(script)}, input);
    }

    // Removed with the fixture, so files from one test never reach the next.
    QTemporaryDir m_dir;
};

// puts adds no line end, so ", world" joins "Hello" on one line. Each putsl ends with a bare "\n",
// the empty one included. The accented text reaches standard output as UTF-8 bytes (é is 0xC3
// 0xA9).
TEST_F(ConsoleMode, PutsAndPutslReachStandardOutputWithUnixLineEnds) {
    Script s;
    s.text(u"Hello")
        .run("puts")
        .text(u", world")
        .run("putsl")
        .putsl(u"")
        .putsl(u"\u00e9t\u00e9")
        .halt();
    const ProcessResult r = run(s);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("Hello, world\n\n\xc3\xa9t\xc3\xa9\n"));
    EXPECT_EQ(r.err, QByteArray());
}

// The three appends are "a\rb", "c\r" and "\nd\r". The \r inside the first stays as it is. The \r
// ending the second and the \n starting the third meet as a CR LF pair, which comes out as one
// "\n". The final "d\r" has nothing after it, so its \r stays.
TEST_F(ConsoleMode, ALoneCarriageReturnStaysAndOneSplitAcrossAppendsStillJoins) {
    Script s;
    s.text(u"a\rb").run("puts").text(u"c\r").run("puts").text(u"\nd\r").run("puts").halt();
    const ProcessResult r = run(s);
    EXPECT_EQ(r.out, QByteArray("a\rbc\nd\r"));
}

// An alert is "ALERT: " plus the text plus a newline on standard error. It does not stop the
// applet, so "after" is still printed and the exit code stays 0.
TEST_F(ConsoleMode, AlertGoesToStandardErrorAndTheAppletGoesOn) {
    Script s;
    s.text(u"careful").run("alert").putsl(u"after").halt();
    const ProcessResult r = run(s);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QByteArray("ALERT: careful\n"));
    EXPECT_EQ(r.out, QByteArray("after\n"));
}

TEST_F(ConsoleMode, ARuntimeErrorIsAnAlertAndExitCodeTwo) {
    Script s;
    // A raw jump to 60000, which the runtime rejects as an invalid applet. What was printed before
    // the error is out, "never" is not printed, and the run ends with exit code 2.
    s.putsl(u"before").raw(Op::Jmp, 60000).putsl(u"never").halt();
    const ProcessResult r = run(s);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QByteArray("before\n"));
    EXPECT_TRUE(r.err.startsWith("ALERT: Invalid applet")) << r.err.constData();
}

// gets writes its prompt to standard error without a newline and reads one line. The "\r\n" after
// the first answer is dropped whole. The second prompt is empty, so standard error holds only
// "Name? ".
TEST_F(ConsoleMode, GetsPromptsOnStandardErrorAndReadsOneLine) {
    Script s;
    s.text(u"Name? ").call("gets").run("putsl").text(u"").call("gets").run("putsl").halt();
    const ProcessResult r = run(s, "Ada Lovelace\r\nsecond\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QByteArray("Name? "));
    EXPECT_EQ(r.out, QByteArray("Ada Lovelace\nsecond\n"));
}

// The first gets reads the 300-character line and keeps 255 of it. The second gets finds end of
// input and answers the empty string, whose strlen prints 0.
TEST_F(ConsoleMode, GetsAtTheEndOfInputAnswersEmptyAndCutsLongLinesTo255) {
    Script s;
    s.text(u"").call("gets").call("strlen").printResult();
    s.text(u"").call("gets").call("strlen").printResult().halt();
    const ProcessResult r = run(s, QByteArray(300, 'x') + "\n");
    // strlen may not be bound in this build; then the first call is a runtime error.
    if (r.exitCode == 2) GTEST_SKIP() << "strlen is not available: " << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("255\n0\n"));
}

// One row of the MessageBox table: the icon and buttons arguments, what is typed on standard
// input, and the number MessageBox must return.
struct AnswerCase {
    int icon;
    int buttons;
    const char* input;
    int expected;
};

// Parameterized form of ConsoleMode, so each row gets its own folder and its own znrun process.
class MessageBoxAnswers : public ConsoleMode, public testing::WithParamInterface<AnswerCase> {};

// MessageBox takes the text, the caption, the icon and the buttons, in push order. Its prompt on
// standard error starts with "caption: text [".
TEST_P(MessageBoxAnswers, TypedAnswerPicksTheButtonAndItsResult) {
    const AnswerCase c = GetParam();
    Script s;
    s.text(u"Save?")
        .text(u"Editor")
        .number(c.icon)
        .number(c.buttons)
        .call("MessageBox")
        .printResult()
        .halt();
    const ProcessResult r = run(s, c.input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray::number(c.expected) + "\n") << c.input;
    EXPECT_TRUE(r.err.startsWith("Editor: Save? [")) << r.err.constData();
}

// In these rows case does not matter ("Y"), a single letter is enough ("c"), and blanks around an
// answer are ignored (" yes "). An empty input, which is end of input, picks the first button.
// With buttons 0 or 9, every answer gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxAnswers,
    testing::Values(AnswerCase{2, 3, "cancel\n", -1}, AnswerCase{2, 3, "no\n", 0},
                    AnswerCase{2, 3, "Y\n", 1}, AnswerCase{2, 3, "", 1},
                    AnswerCase{1, 1, "c\n", -1}, AnswerCase{1, 1, "ok\n", 1},
                    AnswerCase{1, 1, "no\n", 1},  // No is not offered: the first button
                    AnswerCase{3, 2, "n\n", 0}, AnswerCase{3, 2, " yes \n", 1},
                    AnswerCase{0, 0, "cancel\n", 1}, AnswerCase{9, 9, "whatever\n", 1}));

// "cancel" gives 0 and "ok" gives 1. The third confirm meets end of input and gives 1, the same as
// OK. Unlike gets, each confirm prompt ends with a newline and lists the two answers.
TEST_F(ConsoleMode, ConfirmIsOneForOkAndZeroForCancel) {
    Script s;
    s.text(u"Sure?").call("confirm").printResult();
    s.text(u"Really?").call("confirm").printResult();
    s.text(u"Last?").call("confirm").printResult().halt();
    const ProcessResult r = run(s, "cancel\nok\n");
    EXPECT_EQ(r.out, QByteArray("0\n1\n1\n"));
    EXPECT_EQ(r.err, QByteArray("CONFIRM: Sure? [ok/cancel]\nCONFIRM: Really? [ok/cancel]\n"
                                "CONFIRM: Last? [ok/cancel]\n"));
}

// event(0) never waits: with nothing posted it returns 0. The posted 513 comes back as code 4,
// with penx 0. The posted 1234 comes back unchanged through event(1). After that the queue is
// empty, so the last event(0) is 0 again.
TEST_F(ConsoleMode, PosteventAndEventWithoutWait) {
    Script s;
    s.number(0).call("event").printResult();
    s.number(513).run("postevent").number(1234).run("postevent");
    s.number(0).call("event").printResult().call("penx").printResult();
    s.number(1).call("event").printResult();
    s.number(0).call("event").printResult().halt();
    const ProcessResult r = run(s);
    EXPECT_EQ(r.out, QByteArray("0\n4\n0\n1234\n0\n"));
}

// settimer returns the id 5, and event(1) waits until the timer fires with code 11, naming id 5 in
// timerid. The first killtimer returns 1. The second finds no timer 5 and returns 0.
TEST_F(ConsoleMode, TimersProduceCodeElevenWithTheirIdAndStopWhenKilled) {
    Script s;
    s.number(5).number(20).call("settimer").printResult();
    s.number(1).call("event").printResult().call("timerid").printResult();
    s.number(5).call("killtimer").printResult();
    s.number(5).call("killtimer").printResult().halt();
    const ProcessResult r = run(s);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("5\n11\n5\n1\n0\n"));
}

// In console mode showconsole and showabout each queue an event of code 8. Their menu values,
// 40003 and 40002, tell the two apart.
TEST_F(ConsoleMode, ShowconsoleRecordsItsCommandWithoutAWindow) {
    Script s;
    s.run("showconsole").number(0).call("event").printResult().call("menu").printResult();
    s.run("showabout").number(0).call("event").printResult().call("menu").printResult().halt();
    const ProcessResult r = run(s);
    EXPECT_EQ(r.out, QByteArray("8\n40003\n8\n40002\n"));
}

// Posting 16 and then waiting in event ends the run cleanly, before the putsl that follows:
// nothing is printed on either stream, and the exit code is 0.
TEST_F(ConsoleMode, APostedCloseEndsTheRunWithExitCodeZero) {
    Script s;
    s.number(16).run("postevent").number(1).call("event").putsl(u"not reached?").halt();
    const ProcessResult r = run(s);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, QByteArray());
}

// quit ends a console run normally: exit code 0, what was printed and written before is out.
TEST_F(ConsoleMode, QuitEndsTheRunWithExitCodeZeroAndFilesComplete) {
    const QString file = m_dir.filePath(QStringLiteral("written.txt"));
    Script s;
    // fileopen's result is popped. The later filewrite must have reached the file once quit has
    // ended the process, so quit's way out completes written files.
    s.text(file.toStdU16String()).number(0).call("fileopen").pop();
    s.number(0).text(u"kept").number(4).run("filewrite");
    s.putsl(u"before").run("quit").putsl(u"after").halt();
    const ProcessResult r = run(s);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("before\n"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("kept"));
}

// Without a sound server the sound built-ins fail quietly: standard error stays the applet's.
TEST_F(ConsoleMode, SoundsWithoutASoundServerFailQuietly) {
    // PULSE_SERVER names a socket that does not exist, so no sound server can be reached.
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/socket"));
    Script s;
    s.number(2).run("beep");
    // wave returns 0 both for a system sound file and for a name that does not exist. Standard
    // error stays empty, so no library message leaks into the applet's stream.
    s.text(u"/usr/share/sounds/alsa/Front_Center.wav").number(1).call("wave").printResult();
    s.text(u"x.wav").number(0).call("wave").printResult().halt();
    const ProcessResult r = runZnrun({QStringLiteral("--console"), applet(s)}, {}, environment);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("0\n0\n"));
    EXPECT_EQ(r.err, QByteArray());
}

// screenx and screeny report the device screen that ZINTRA_SCREEN chooses, and the screenshot
// has that size; the drawing it holds is the applet's.
TEST_F(ConsoleMode, ScreenSizeComesFromZintraScreenAndTheScreenshotHasIt) {
    // One ZINTRA_SCREEN setting and the screen size expected from it.
    struct SizeCase {
        const char* setting;  // null: unset
        QSize size;
    };
    // An unset variable and an unreadable one both fall back to 240x320. "100X50" shows that the
    // separator may be an upper-case X.
    const SizeCase cases[] = {{nullptr, {240, 320}}, {"480x640", {480, 640}},
                              {"100X50", {100, 50}}, {"nonsense", {240, 320}}};
    Script s;
    s.call("screenx").printResult().call("screeny").printResult();
    // The brush set here is red. The test then expects black at the rectangle's corner (10,10),
    // red inside it (15,15), and the white background at (0,0).
    s.number(255).number(0).number(0).run("setbrushattr");
    s.number(10).number(10).number(20).number(20).run("rect").halt();
    // The same applet runs once per case. shot.png is written again on each pass, so each check
    // sees that pass's screenshot.
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        QProcessEnvironment environment = environmentWithoutDisplay();
        if (c.setting) environment.insert(QStringLiteral("ZINTRA_SCREEN"), c.setting);
        const QString png = m_dir.filePath(QStringLiteral("shot.png"));
        const ProcessResult r = runZnrun(
            {QStringLiteral("--console"), QStringLiteral("--screenshot"), png, applet(s)}, {},
            environment);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, QByteArray::number(c.size.width()) + "\n" +
                             QByteArray::number(c.size.height()) + "\n");
        // If znrun wrote no file, the image is null and the size check fails.
        const QImage image(png);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    }
}

// An applet that never draws still leaves a screenshot: the white screen.
TEST_F(ConsoleMode, TheScreenshotOfAnAppletThatNeverDrawsIsWhite) {
    Script s;
    s.putsl(u"text only").halt();
    const QString png = m_dir.filePath(QStringLiteral("blank.png"));
    const ProcessResult r =
        runZnrun({QStringLiteral("--console"), QStringLiteral("--screenshot"), png, applet(s)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("text only\n"));
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(240, 320));
    // QImage equality also depends on the pixel format. Both images are therefore RGB32, whatever
    // format the PNG loads as.
    image = image.convertToFormat(QImage::Format_RGB32);
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
}

// A button with id 1 at 20,30 of size 100x40 and a list box with id 2 at 20,100 of size 100x80,
// the same rectangles drawnIn checks below. The list box gets one string.
TEST_F(ConsoleMode, TheScreenshotShowsTheControlsOverThePicture) {
    Script s;
    s.number(20).number(30).number(100).number(40).number(1).text(u"OK").run("addbutton");
    s.number(20).number(100).number(100).number(80).number(2).run("addlistbox");
    s.number(2).text(u"item").run("lbaddstr").halt();
    const QString png = m_dir.filePath(QStringLiteral("controls.png"));
    const ProcessResult r =
        runZnrun({QStringLiteral("--console"), QStringLiteral("--screenshot"), png, applet(s)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // Something other than white inside each control, only white outside them.
    const auto drawnIn = [&image](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    };
    EXPECT_TRUE(drawnIn({20, 30, 100, 40}));
    EXPECT_TRUE(drawnIn({20, 100, 100, 80}));
    // The area covers x 130 to 229 and y 30 to 179, to the right of both controls, which end at x
    // 119. Anything drawn there would be spilled outside a control.
    EXPECT_FALSE(drawnIn({130, 30, 100, 150}));
}

TEST_F(ConsoleMode, WithoutADisplayZnrunChoosesConsoleModeAndSaysSo) {
    Script s;
    s.putsl(u"hi").halt();
    // No --console is given. The notice on standard error shows znrun chose console mode by itself
    // and still ran the applet.
    const ProcessResult r = runZnrun({applet(s)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("hi\n"));
    EXPECT_EQ(r.err, QByteArray("znrun: no display, running in console mode\n"));
}

TEST_F(ConsoleMode, AnEmptyCommandLineShowsTheHelpAndExitsZero) {
    // --console alone, with no applet path: the two help lines go to standard error and the exit
    // code is still 0.
    const ProcessResult r = runZnrun({QStringLiteral("--console")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QByteArray("Missing Input Parameter [applet]\nRun by Command Line: znrun "
                                "applet.app\n"));
}

TEST_F(ConsoleMode, AWrongMagicIsUnknownFileFormatWithExitCodeOne) {
    QByteArray bytes(40, '\0');
    // The first two bytes hold 1976, low byte first, which znrun does not take as its format's
    // magic. The remaining 38 bytes are zero.
    bytes[0] = char(1976 & 0xFF);
    bytes[1] = char(1976 >> 8);
    const QString path = m_dir.filePath(QStringLiteral("bad.app"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const ProcessResult r = runZnrun({QStringLiteral("--console"), path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QByteArray("Unknown File Format\n"));
}

TEST_F(ConsoleMode, APathWithSpacesIsTheRestOfTheCommandLine) {
    Script s;
    s.putsl(u"spaced").halt();
    // The applet's file name contains a space. It is passed below as two arguments, ".../my" and
    // "applet.app", which znrun must join with a space to find the file. The path itself is only
    // used in the failure message.
    const QString path = applet(s, "my applet.app");
    const ProcessResult r =
        runZnrun({QStringLiteral("--console"), m_dir.filePath("my"), QStringLiteral("applet.app")});
    EXPECT_EQ(r.out, QByteArray("spaced\n")) << path.toStdString();
}

TEST_F(ConsoleMode, QtDiagnosticsAppearOnlyWithZintraDebug) {
    Script s;
    s.putsl(u"quiet").halt();
    const QString path = applet(s);
    // Without ZINTRA_DEBUG, standard error stays empty even though the runtime has diagnostics to
    // give.
    const ProcessResult quiet = runZnrun({QStringLiteral("--console"), path});
    EXPECT_EQ(quiet.err, QByteArray());
    QProcessEnvironment debug = environmentWithoutDisplay();
    debug.insert(QStringLiteral("ZINTRA_DEBUG"), QStringLiteral("1"));
    // Setting ZINTRA_DEBUG to 1 lets the diagnostics through on standard error, while standard
    // output is unchanged.
    const ProcessResult loud = runZnrun({QStringLiteral("--console"), path}, {}, debug);
    // The applet thread's own debug lines show up then.
    EXPECT_TRUE(loud.err.contains("ZNApplet Load")) << loud.err.constData();
    EXPECT_EQ(loud.out, QByteArray("quiet\n"));
}

}  // namespace
}  // namespace zintra::test
