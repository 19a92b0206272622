// The host window with a running applet: taps and keys become the event codes and event state,
// menu commands and their command events, timers, the title, and every modal window answered.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "runtime/host/about_window.h"
#include "runtime/host/canvas.h"
#include "runtime/host/console_window.h"
#include "runtime/host/input_window.h"
#include "tests/runtime/host/host_fixture.h"

namespace zintra::test {
namespace {

// Forever: wait for an event, then print its code, pen x, pen y, key (as a number) and the
// command id, one per line.
Script eventLogger() {
    Script s;
    // The label is bound after "ready", so "ready" is printed once and every loop round prints
    // exactly five lines.
    const int loop = s.label();
    s.putsl(u"ready").bind(loop);
    // The 1 is pushed as the argument of event. Its result, the event code, is the first of the
    // five lines.
    s.number(1).call("event").printResult();
    s.call("penx").printResult().call("peny").printResult();
    // The key is converted to an integer so its line is a number; for example, 'A' prints 65.
    s.call("key").raw(Op::ToInt).printResult().call("menu").printResult();
    s.jump(loop);
    return s;
}

// This is one event parsed from five console lines. The defaulted == lets EXPECT_EQ compare
// events, and operator<< prints them when a check fails.
struct LoggedEvent {
    int code, x, y, key, command;
    bool operator==(const LoggedEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LoggedEvent& e) {
    return os << "{" << e.code << " " << e.x << "," << e.y << " key " << e.key << " cmd "
              << e.command << "}";
}

// What a message box showed before a test answered it.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class HostWindowTest : public HostFixture {
  protected:
    // The next modal window must be a message box: record it in shown, then click the button.
    void answerNextBox(QMessageBox::StandardButton click, ShownBox& shown) {
        // A failed ASSERT_NE leaves only this lambda, so the failure is recorded but the box is
        // not clicked.
        onNextModal([click, &shown](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            // The box is recorded before the click, because clicking it closes the box.
            shown = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            box->button(click)->click();
        });
    }
    // The logged events, without the paint events (code 7) the window's exposure produces.
    std::vector<LoggedEvent> events() const {
        std::vector<std::u16string> lines = consoleLines();
        std::vector<LoggedEvent> logged;
        // Index 0 is "ready" and each event takes five lines. An event whose lines are only partly
        // printed is skipped; for example, 13 lines give the events starting at 1 and 6.
        for (std::size_t i = 1; i + 5 <= lines.size(); i += 5) {
            auto n = [&](std::size_t k) { return QString::fromStdU16String(lines[i + k]).toInt(); };
            if (n(0) != 7) logged.push_back({n(0), n(1), n(2), n(3), n(4)});
        }
        return logged;
    }
    bool waitForEvents(std::size_t count) {
        // The console is parsed again on every poll.
        return waitFor([&] { return events().size() >= count; });
    }
    // Returns nullptr when the Program menu has no such item; callers dereference the result
    // directly.
    QAction* programAction(const QString& text) {
        for (QAction* menu : window().menuBar()->actions())
            if (menu->text() == QStringLiteral("Program"))
                for (QAction* a : menu->menu()->actions())
                    if (a->text() == text) return a;
        return nullptr;
    }
};

TEST_F(HostWindowTest, WindowHasItsTitleAndMenus) {
    start(eventLogger());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Zintra shell"));
    QStringList menus, program, user;
    for (QAction* menu : window().menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"Program", "User"}));
    // Separators are recorded as "-" so the expected list can show where they fall.
    for (QAction* a : window().menuBar()->actions()[0]->menu()->actions())
        program << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(program, QStringList({"About", "&Console", "-", "&Quit"}));
    const QList<QAction*> userItems = window().userMenu().actions();
    ASSERT_EQ(userItems.size(), 1);
    EXPECT_EQ(userItems[0]->text(), QStringLiteral("None"));
    EXPECT_FALSE(userItems[0]->isEnabled());
}

TEST_F(HostWindowTest, ATapGivesPenDownAndUpAtTheWindowCoordinates) {
    start(eventLogger());
    ASSERT_TRUE(waitForConsole(u"ready"));
    // A click is a press and a release at the same point, so it gives code 4 and then code 5 with
    // the same coordinates.
    QTest::mouseClick(&window().canvas(), Qt::LeftButton, {}, QPoint(37, 52));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events()[0], (LoggedEvent{4, 37, 52, 0, 0}));
    EXPECT_EQ(events()[1], (LoggedEvent{5, 37, 52, 0, 0}));
    // Pen up carries its own position, not the one pen down left behind.
    QTest::mousePress(&window().canvas(), Qt::LeftButton, {}, QPoint(1, 2));
    QTest::mouseRelease(&window().canvas(), Qt::LeftButton, {}, QPoint(300, 400));
    // The release is at a different point than the press, so pen moves may come in between. The
    // test therefore waits for a trailing pen up rather than for a fixed count.
    ASSERT_TRUE(waitFor([&] { return events().size() >= 4 && events().back().code == 5; }));
    EXPECT_EQ(events()[2], (LoggedEvent{4, 1, 2, 0, 0}));
    EXPECT_EQ(events().back(), (LoggedEvent{5, 300, 400, 0, 0}));
}

TEST_F(HostWindowTest, ADragGivesPenMovesAndARightClickNothing) {
    start(eventLogger());
    ASSERT_TRUE(waitForConsole(u"ready"));
    // The right click adds no events, so e[0] must be the left press.
    QTest::mouseClick(&window().canvas(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(&window().canvas(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&window().canvas(), QPoint(20, 30));
    QTest::mouseRelease(&window().canvas(), Qt::LeftButton, {}, QPoint(20, 30));
    ASSERT_TRUE(waitForEvents(3));
    const std::vector<LoggedEvent> e = events();
    EXPECT_EQ(e[0], (LoggedEvent{4, 10, 10, 0, 0}));
    EXPECT_EQ(e.back(), (LoggedEvent{5, 20, 30, 0, 0}));
    // The number of moves is not fixed, but every event between the press and the release must be
    // a pen move.
    for (std::size_t i = 1; i + 1 < e.size(); ++i)
        EXPECT_EQ(e[i].code, 2);
}

TEST_F(HostWindowTest, AKeyGivesKeyDownCharacterAndKeyUpWithItsCodes) {
    start(eventLogger());
    ASSERT_TRUE(waitForConsole(u"ready"));
    // An unshifted A gives key down with 'A', then the character event with 'a', then key up with
    // 'A'.
    QTest::keyClick(&window().canvas(), Qt::Key_A);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(events()[0], (LoggedEvent{10, 0, 0, 'A', 0}));
    EXPECT_EQ(events()[1], (LoggedEvent{1, 0, 0, 'a', 0}));
    EXPECT_EQ(events()[2], (LoggedEvent{9, 0, 0, 'A', 0}));
}

TEST_F(HostWindowTest, ArrowsAndEnterCarryTheirVirtualKeyCodes) {
    start(eventLogger());
    ASSERT_TRUE(waitForConsole(u"ready"));
    QTest::keyClick(&window().canvas(), Qt::Key_Left);
    QTest::keyClick(&window().canvas(), Qt::Key_Down);
    ASSERT_TRUE(waitForEvents(4));
    const std::vector<LoggedEvent> e = events();
    // The expected virtual key codes are 0x25 for Left and 0x28 for Down.
    EXPECT_EQ(e[0], (LoggedEvent{10, 0, 0, 0x25, 0}));
    EXPECT_EQ(e[1], (LoggedEvent{9, 0, 0, 0x25, 0}));
    EXPECT_EQ(e[2], (LoggedEvent{10, 0, 0, 0x28, 0}));
    EXPECT_EQ(e[3], (LoggedEvent{9, 0, 0, 0x28, 0}));
}

TEST_F(HostWindowTest, GetcWaitsForAKeyReleaseAndWaitpForAPenDown) {
    Script s;
    // getc's result is printed as a number, so Z shows up as "90".
    s.putsl(u"ready").call("getc").raw(Op::ToInt).printResult();
    s.call("waitp").printResult().call("penx").printResult().halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready"));
    QTest::keyClick(&window().canvas(), Qt::Key_Z);
    ASSERT_TRUE(waitForConsole(u"90\r\n"));
    // B is pressed while waitp waits for a pen down. The key adds no line, so the lines are:
    // ready, 90, waitp's result, penx.
    QTest::keyClick(&window().canvas(), Qt::Key_B);
    QTest::mouseClick(&window().canvas(), Qt::LeftButton, {}, QPoint(3, 4));
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 4; }));
    EXPECT_EQ(consoleLines()[2], u"1");
    EXPECT_EQ(consoleLines()[3], u"3");
}

TEST_F(HostWindowTest, AboutFromTheMenuOpensTheAboutTextThenQueuesItsCommand) {
    Script s;
    s.text(u"A").run("about").text(u"B").run("about");
    const int loop = s.label();
    s.putsl(u"ready").bind(loop).number(1).call("event").printResult();
    s.call("menu").printResult().jump(loop);
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready"));
    QString shown, caption;
    // The modal window runs inside trigger(), so modalHandled and the captured values can be
    // checked right after it returns.
    onNextModal([&](QWidget& modal) {
        caption = modal.windowTitle();
        auto* about = dynamic_cast<AboutWindow*>(&modal);
        if (about) shown = about->shownText();
        // Escape leaves the About window open; only Return closes it.
        QTest::keyClick(&modal, Qt::Key_Escape);  // not a way out
        EXPECT_TRUE(modal.isVisible());
        QTest::keyClick(&modal, Qt::Key_Return);
    });
    programAction(QStringLiteral("About"))->trigger();
    EXPECT_TRUE(modalHandled());
    EXPECT_EQ(caption, QStringLiteral("About"));
    EXPECT_EQ(shown, QStringLiteral("AB"));
    // Closing the window queues a command event: code 8 must be printed directly before the
    // command id 40002.
    ASSERT_TRUE(waitForConsole(u"40002"));
    const auto lines = consoleLines();
    const auto at = std::find(lines.begin(), lines.end(), u"40002");
    EXPECT_EQ(*(at - 1), u"8");
}

TEST_F(HostWindowTest, AControlNotificationSetsTheCommandIdButQueuesNothing) {
    start(eventLogger());
    ASSERT_TRUE(waitForConsole(u"ready"));
    // The 0x300 in the high bits sets the command id but queues no event. The later command 77
    // gives the only event, carrying 77.
    window().command(0x0300'0000 | 1234);  // notification 0x300, as an edit box's change
    window().command(77);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events()[0], (LoggedEvent{8, 0, 0, 0, 77}));
    // The pause gives any stray second event time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(HostWindowTest, ShowconsoleShowsAllTextScrolledToTheEndThenQueuesItsCommand) {
    Script s;
    for (int i = 0; i < 200; ++i)
        s.putsl(u"line");
    // "last" is printed without a line break, so the shown text ends in "line\nlast".
    s.text(u"last").run("puts").run("showconsole");
    s.number(0).call("event").printResult().call("menu").printResult().halt();
    QString caption, shown;
    bool atEnd = false;
    QRect geometry, editGeometry;
    start(s);
    // The polling starts once waitForConsole runs the event loop; the applet opens the console
    // window through the UI thread.
    onNextModal([&](QWidget& modal) {
        caption = modal.windowTitle();
        auto* console = dynamic_cast<ConsoleWindow*>(&modal);
        ASSERT_NE(console, nullptr);
        shown = console->shownText();
        auto* edit = modal.findChild<QPlainTextEdit*>();
        // A cursor at the end means the view was scrolled to the end.
        atEnd = edit->textCursor().atEnd();
        geometry = QRect(modal.pos(), modal.size());
        editGeometry = edit->geometry();
        QTest::keyClick(&modal, Qt::Key_Escape);  // consumed
        QTest::keyClick(&modal, Qt::Key_Return);  // consumed
        EXPECT_TRUE(modal.isVisible());
        // Escape and Return are both consumed, so the test closes the window directly.
        modal.close();
    });
    ASSERT_TRUE(waitForConsole(u"40003"));
    EXPECT_EQ(caption, QStringLiteral("Zintra Console"));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("line\nlast")));
    EXPECT_EQ(shown.count(QStringLiteral("line\n")), 200);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(geometry, QRect(10, 10, 360, 480));
    EXPECT_EQ(editGeometry, QRect(10, 10, 335, 435));
    // The runtime's console keeps "\r\n" breaks, while the window shows "\n".
    EXPECT_TRUE(console().ends_with(u"8\r\n40003\r\n"));
}

TEST_F(HostWindowTest, TheOpenConsoleAppendsWhatTheAppletPrintsAndFollowsAClear) {
    Script s;
    const int loop = s.label();
    s.putsl(u"ready").bind(loop).number(1).call("event").pop();
    // Each round waits for an event, prints "tick", waits again, clears and prints "fresh".
    s.putsl(u"tick").number(1).call("event").pop().run("clear").putsl(u"fresh").jump(loop);
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready"));
    QStringList seen;
    onNextModal([&](QWidget& modal) {
        auto* console = dynamic_cast<ConsoleWindow*>(&modal);
        seen << console->shownText();
        // This push lets the applet's blocked event call return while the console window stays
        // open; the waits run inside the modal window's loop.
        runtime().queue().push({5000, 0, 0});
        waitFor([&] { return console->shownText().contains(QStringLiteral("tick")); });
        seen << console->shownText();
        runtime().queue().push({5000, 0, 0});
        waitFor([&] { return console->shownText().contains(QStringLiteral("fresh")); });
        seen << console->shownText();
        modal.close();
    });
    programAction(QStringLiteral("&Console"))->trigger();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("ready\n"));
    EXPECT_EQ(seen[1], QStringLiteral("ready\ntick\n"));
    // After the clear the window holds only the new text, not the old text with "fresh" appended.
    EXPECT_EQ(seen[2], QStringLiteral("fresh\n"));
}

TEST_F(HostWindowTest, ShowgraphicClosesTheConsoleWindow) {
    Script s;
    s.putsl(u"ready").number(1).call("event").pop().run("showgraphic").putsl(u"closed").halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready"));
    bool closedByApplet = false;
    onNextModal([&](QWidget& modal) {
        // Waking the applet makes it call showgraphic, so the applet closes the window, not the
        // test.
        runtime().queue().push({5000, 0, 0});
        closedByApplet = waitFor([&] { return !modal.isVisible(); });
    });
    programAction(QStringLiteral("&Console"))->trigger();
    EXPECT_TRUE(closedByApplet);
    EXPECT_TRUE(waitForConsole(u"closed"));
}

TEST_F(HostWindowTest, TitleChangesTheWindowTitle) {
    Script s;
    s.text(u"My applet").run("title").putsl(u"done").halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"done"));
    // The title may change after "done" appears, so the test polls for it.
    EXPECT_TRUE(waitFor([&] { return window().windowTitle() == QStringLiteral("My applet"); }));
}

// icon and buttons are the numbers passed to MessageBox, expected is the printed result, and the
// last two fields are what the box must show.
struct BoxCase {
    int icon;
    int buttons;
    QMessageBox::StandardButton click;
    int expected;
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButtons shownButtons;
};

class MessageBoxWindow : public HostWindowTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxWindow, IconButtonsAndResult) {
    const BoxCase c = GetParam();
    Script s;
    // The arguments are pushed in this order: text, caption, icon number, buttons number.
    s.text(u"Text").text(u"Caption").number(c.icon).number(c.buttons).call("MessageBox");
    s.printResult().halt();
    ShownBox shown;
    start(s);
    // Setting the answer after start still works, because polling begins only in waitFor's event
    // loop.
    answerNextBox(c.click, shown);
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 1; }));
    EXPECT_EQ(consoleLines()[0], QString::number(c.expected).toStdU16String());
    EXPECT_EQ(shown.caption, QStringLiteral("Caption"));
    EXPECT_EQ(shown.text, QStringLiteral("Text"));
    EXPECT_EQ(shown.icon, c.shownIcon);
    EXPECT_EQ(shown.buttons, c.shownButtons);
}

constexpr auto kYesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
// Buttons 3 give Yes/No/Cancel with results 1/0/-1, 1 gives Ok/Cancel, 2 gives Yes/No and 0 gives
// Ok alone. Icons 1 and 2 give Information, 3 gives Critical and 0 gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxWindow,
    testing::Values(BoxCase{2, 3, QMessageBox::Cancel, -1, QMessageBox::Information, kYesNoCancel},
                    BoxCase{2, 3, QMessageBox::No, 0, QMessageBox::Information, kYesNoCancel},
                    BoxCase{2, 3, QMessageBox::Yes, 1, QMessageBox::Information, kYesNoCancel},
                    BoxCase{1, 1, QMessageBox::Ok, 1, QMessageBox::Information,
                            QMessageBox::Ok | QMessageBox::Cancel},
                    BoxCase{3, 2, QMessageBox::No, 0, QMessageBox::Critical,
                            QMessageBox::Yes | QMessageBox::No},
                    BoxCase{0, 0, QMessageBox::Ok, 1, QMessageBox::NoIcon, QMessageBox::Ok}));

TEST_F(HostWindowTest, ConfirmCancelIsZeroAndOkOne) {
    Script s;
    s.text(u"Sure?").call("confirm").printResult();
    s.text(u"Sure?").call("confirm").printResult().halt();
    QString caption;
    start(s);
    onNextModal([&](QWidget& modal) {
        caption = modal.windowTitle();
        qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Cancel)->click();
        // The second confirm box opens after this one closes, so its answer is set up from inside
        // the first action.
        onNextModal([](QWidget& next) {
            qobject_cast<QMessageBox*>(&next)->button(QMessageBox::Ok)->click();
        });
    });
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 2; }));
    EXPECT_EQ(consoleLines(), (std::vector<std::u16string>{u"0", u"1"}));
    EXPECT_EQ(caption, QStringLiteral("CONFIRM"));
}

TEST_F(HostWindowTest, AlertShowsTheAlertBoxAndTheAppletWaitsForIt) {
    Script s;
    s.text(u"Look out").run("alert").putsl(u"after").halt();
    start(s);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool waited = false;
    onNextModal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // While the alert is open, the console stays empty, which shows the applet is blocked
        // until Ok.
        QTest::qWait(50);
        waited = console().empty();
        box->button(QMessageBox::Ok)->click();
    });
    ASSERT_TRUE(waitForConsole(u"after"));
    EXPECT_TRUE(waited);
    EXPECT_EQ(caption, QStringLiteral("ALERT"));
    EXPECT_EQ(text, QStringLiteral("Look out"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

struct GetsCase {
    std::u16string prompt;
    QString expectedCaption;
    bool closeInsteadOfOk;
};

class GetsWindow : public HostWindowTest, public testing::WithParamInterface<GetsCase> {};

TEST_P(GetsWindow, CaptionAnswerAndWaysOut) {
    const GetsCase c = GetParam();
    Script s;
    // gets returns the typed text, which putsl prints as the only line.
    s.text(c.prompt).call("gets").run("putsl").halt();
    start(s);
    QString caption;
    onNextModal([&](QWidget& modal) {
        caption = modal.windowTitle();
        auto* input = dynamic_cast<InputWindow*>(&modal);
        QTest::keyClicks(&input->edit(), QStringLiteral("typed text"));
        // The edit already holds text when Escape is pressed, so a still-visible window shows that
        // Escape does not cancel.
        QTest::keyClick(&input->edit(), Qt::Key_Escape);  // Cancel is ignored
        EXPECT_TRUE(modal.isVisible());
        // Closing the window gives the typed text back, just as Return does.
        if (c.closeInsteadOfOk)
            modal.close();
        else
            QTest::keyClick(&input->edit(), Qt::Key_Return);
    });
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 1; }));
    EXPECT_EQ(consoleLines()[0], u"typed text");
    EXPECT_EQ(caption, c.expectedCaption);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetsWindow,
    testing::Values(GetsCase{u"", QStringLiteral("GETS"), false},
                    GetsCase{u"Your name?", QStringLiteral("Your name?"), true},
                    GetsCase{std::u16string(300, u'p'), QString(255, QLatin1Char('p')), false}));

TEST_F(HostWindowTest, GetsTakesAtMost255Characters) {
    Script s;
    s.text(u"").call("gets").run("putsl").halt();
    start(s);
    onNextModal([&](QWidget& modal) {
        auto* input = dynamic_cast<InputWindow*>(&modal);
        // 300 characters are typed but only 255 reach the applet.
        QTest::keyClicks(&input->edit(), QString(300, QLatin1Char('x')));
        QTest::keyClick(&input->edit(), Qt::Key_Return);
    });
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 1; }));
    EXPECT_EQ(consoleLines()[0], std::u16string(255, u'x'));
}

TEST_F(HostWindowTest, ARuntimeErrorShowsTheAlertThenShutsDown) {
    Script s;
    // Jumping to 60000 is a runtime error: the test expects an "Invalid applet" alert, exit code 0
    // and a hidden window.
    s.putsl(u"ready").raw(Op::Jmp, 60000).halt();
    start(s);
    QString caption, text;
    onNextModal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        caption = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }));
    EXPECT_EQ(*exitCode(), 0);
    EXPECT_EQ(caption, QStringLiteral("ALERT"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Invalid applet"))) << text.toStdString();
    EXPECT_FALSE(window().isVisible());
}

TEST_F(HostWindowTest, QuitFromTheMenuEndsTheRuntime) {
    start(eventLogger());
    ASSERT_TRUE(waitForConsole(u"ready"));
    programAction(QStringLiteral("&Quit"))->trigger();
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }, 3000));
    EXPECT_EQ(*exitCode(), 0);
}

TEST_F(HostWindowTest, TheEmptyCommandLineShowsTheHelpBox) {
    ShownBox shown;
    answerNextBox(QMessageBox::Ok, shown);
    // With an empty path and no shown window, the help box opens and is answered inside this call;
    // the exit code comes later, from the event loop.
    startPath("", false);
    // The help box ran, and was answered, inside start; the end comes from the event loop.
    EXPECT_TRUE(modalHandled());
    EXPECT_FALSE(exitCode().has_value());
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }));
    EXPECT_EQ(*exitCode(), 0);
    EXPECT_EQ(shown.caption, QStringLiteral("Command Line Help"));
    EXPECT_EQ(shown.text, QStringLiteral("Missing Input Parameter [applet]\nRun by Command Line: "
                                         "znrun applet.app"));
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
}

TEST_F(HostWindowTest, AWrongMagicShowsUnknownFileFormatAndEndsWithOne) {
    // A 40-byte file whose leading value is not the format's magic, so loading fails and the run
    // ends with 1.
    QByteArray bytes(40, '\0');
    bytes[0] = char(0xB8);
    bytes[1] = char(0x07);  // 1976
    const QString path = m_dir.filePath(QStringLiteral("bad.app"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ShownBox shown;
    answerNextBox(QMessageBox::Ok, shown);
    startPath(path.toStdString());
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }));
    EXPECT_EQ(*exitCode(), 1);
    EXPECT_EQ(shown.caption, QStringLiteral("Zintra:"));
    EXPECT_EQ(shown.text, QStringLiteral("Unknown File Format"));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

// Serial port library: the failure box comes after the hidden window is made visible.
TEST_F(HostWindowTest, ASerialPortThatCannotOpenShowsItsBoxOverTheShownWindow) {
    // COM1 is pointed at a file that does not exist in the temporary directory, so opening the
    // port fails.
    qputenv("ZINTRA_COM1", m_dir.filePath(QStringLiteral("no-such-port")).toUtf8());
    Script s;
    // seropen's printed result of 0 is what the test expects when the open fails.
    s.number(9600).text(u"8N1N").number(0).call("seropen").printResult().halt();
    const std::string path = m_dir.filePath(QStringLiteral("t.app")).toStdString();
    s.write(path);
    bool windowShown = false;
    QString caption, text;
    // The starting value is Warning, so the check for NoIcon can only pass if the box really
    // showed no icon.
    QMessageBox::Icon icon = QMessageBox::Warning;
    onNextModal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        // The window was started hidden, yet it must already be visible when the failure box
        // appears.
        windowShown = window().isVisible();
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    startPath(path, false);
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 1; }));
    qunsetenv("ZINTRA_COM1");
    EXPECT_EQ(consoleLines()[0], u"0");
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(caption, QStringLiteral("Zintra Error"));
    EXPECT_EQ(text, QStringLiteral("Unable to open serial port"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}

}  // namespace
}  // namespace zintra::test
