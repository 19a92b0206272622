// Controls and the User menu in the real host window: clicks and chosen items become command
// events, radio buttons exclude each other on a click, the User menu's Quit closes the window,
// and a shutdown never leaves the applet waiting in a control call.
#include <thread>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

#include "runtime/lib/control_list.h"
#include "tests/runtime/host/host_fixture.h"

namespace zintra::test {
namespace {

// After the set-up, forever: wait for an event, then print its code and the command id.
Script logCommands(Script s) {
    // The label is bound after "ready", so "ready" prints once and every pass of the loop waits in
    // event(1). It then prints the event code and the command's guiid.
    const int loop = s.label();
    s.putsl(u"ready").bind(loop);
    s.number(1).call("event").printResult().call("guiid").printResult();
    s.jump(loop);
    return s;
}

// Each control is 60x24 at y 10, and x spreads them side by side. The script is returned so calls
// can be chained.
Script& addControl(Script& s, const char* builtin, int x, int id, const char16_t* caption) {
    s.number(x).number(10).number(60).number(24).number(id).text(caption).run(builtin);
    return s;
}

class ControlsWindow : public HostFixture {
  protected:
    // Looks the widget up in the runtime's control list by its identifier. It is null if no
    // control has that id.
    QWidget* control(int id) { return runtime().controls().find(id); }

    // Returns the first User menu action whose text matches exactly, or null. Tests poll it until
    // the applet's menu exists.
    QAction* userItem(const QString& text) {
        for (QAction* action : window().userMenu().actions())
            if (action->text() == text) return action;
        return nullptr;
    }
};

TEST_F(ControlsWindow, AClickOnAButtonIsTheCommandEventWithItsIdentifier) {
    Script s;
    addControl(s, "addbutton", 10, 7, u"Go");
    start(logCommands(s));
    ASSERT_TRUE(waitForConsole(u"ready"));
    ASSERT_NE(control(7), nullptr);
    EXPECT_EQ(control(7)->parentWidget(), window().centralWidget());
    QTest::mouseClick(control(7), Qt::LeftButton);
    // The window's console ends lines with "\r\n". A click gives event code 8 and then the
    // button's id 7. On failure, the number of console lines is shown.
    EXPECT_TRUE(waitForConsole(u"8\r\n7\r\n")) << testing::PrintToString(consoleLines().size());
}

TEST_F(ControlsWindow, ClickingARadioButtonUnchecksTheOthersButCbxsetDoesNot) {
    Script s;
    addControl(s, "addradio", 10, 1, u"a");
    addControl(s, "addradio", 80, 2, u"b");
    addControl(s, "addradio", 150, 3, u"c");
    addControl(s, "addcheckbox", 220, 4, u"d");
    // cbxset checks radio 1 and then radio 2, and both stay checked (the first print is 1 1 0 0).
    // Setting a radio from the applet does not clear the others.
    s.number(1).number(1).run("cbxset").number(2).number(1).run("cbxset");
    const int loop = s.label();
    s.bind(loop);
    for (int id = 1; id <= 4; ++id)
        s.number(id).call("cbxget").printResult();
    s.putsl(u"--").number(1).run("event").jump(loop);
    start(s);
    ASSERT_TRUE(waitForConsole(u"1\r\n1\r\n0\r\n0\r\n--"));
    QTest::mouseClick(control(3), Qt::LeftButton);
    // A click on radio 3 unchecks 1 and 2. The click's event wakes the loop, which prints the new
    // states.
    EXPECT_TRUE(waitForConsole(u"0\r\n0\r\n1\r\n0\r\n--"));
    QTest::mouseClick(control(3), Qt::LeftButton);  // a checked radio button stays checked
    QTest::mouseClick(control(4), Qt::LeftButton);
    EXPECT_TRUE(waitForConsole(u"0\r\n0\r\n1\r\n1\r\n--"));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(control(3))->isChecked());
}

TEST_F(ControlsWindow, ChoosingAUserItemIsTheCommandEventWithItsIdentifier) {
    Script s;
    // Pairs of text and identifier. The "---|0" separator is an action too, which makes four, and
    // no "None" item appears.
    s.text(u"Open|100|Save|101|---|0|Exit|102").run("BuildUserMenuBar");
    start(logCommands(s));
    ASSERT_TRUE(waitFor([&] { return userItem(QStringLiteral("Save")) != nullptr; }));
    EXPECT_EQ(window().userMenu().actions().size(), 4);
    EXPECT_EQ(userItem(QStringLiteral("None")), nullptr);
    userItem(QStringLiteral("Save"))->trigger();
    EXPECT_TRUE(waitForConsole(u"8\r\n101\r\n"));
}

TEST_F(ControlsWindow, MenuOffHidesTheMenuBarAndMenuOnShowsIt) {
    Script s;
    // menu_off prints 1, and the applet then waits in event(1) while the test checks that the menu
    // bar is hidden.
    s.putsl(u"ready").call("menu_off").printResult().number(1).run("event");
    s.call("menu_on").printResult().putsl(u"done").halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready\r\n1\r\n"));
    EXPECT_FALSE(window().menuBar()->isVisible());
    // A timer message pushed straight into the queue ends that wait, so menu_on runs next.
    runtime().queue().push({message::kTimer, 1, 0});
    ASSERT_TRUE(waitForConsole(u"done"));
    EXPECT_TRUE(window().menuBar()->isVisible());
}

TEST_F(ControlsWindow, AUserItemWithTheQuitIdentifierClosesTheWindow) {
    Script s;
    // 40001 is the identifier that, chosen from the User menu, closes the window. The host's exit
    // code then gets a value.
    s.text(u"Bye|40001").run("BuildUserMenuBar");
    start(logCommands(s));
    ASSERT_TRUE(waitFor([&] { return userItem(QStringLiteral("Bye")) != nullptr; }));
    userItem(QStringLiteral("Bye"))->trigger();
    EXPECT_TRUE(waitFor([&] { return exitCode().has_value(); }));
}

TEST_F(ControlsWindow, AShutdownEndsAnAppletWaitingInAControlCall) {
    Script s;
    addControl(s, "addcheckbox", 10, 1, u"c");
    const int loop = s.label();
    // The loop calls cbxget over and over. Each call needs an answer from the UI thread, which the
    // test thread holds here.
    s.putsl(u"ready").bind(loop).number(1).run("cbxget").jump(loop);
    start(s);
    ASSERT_TRUE(waitForConsole(u"ready"));
    // The UI thread stops answering: the applet is soon waiting inside cbxget's call.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // shutDown must free the applet from that wait: it has to end within 500 ms and the host must
    // finish within 3 s.
    runtime().shutDown();
    EXPECT_TRUE(runtime().waitForAppletEnd(std::chrono::milliseconds(500)));
    EXPECT_TRUE(waitFor([&] { return exitCode().has_value(); }, 3000));
}

}  // namespace
}  // namespace zintra::test
