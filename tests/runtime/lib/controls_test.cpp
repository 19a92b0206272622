// The control and User menu built-ins on a real machine with real Qt widgets: small programs
// compiled from source, run with the recording host (whose UI work runs on the test's thread),
// and what they print compared with what the platform answers.
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "platform/code_page.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/control_list.h"
#include "runtime/lib/libraries.h"
#include "runtime/lib/user_menu.h"
#include "tests/support/recording_host.h"

namespace zintra::test {
namespace {

// say() prints an int or a string on a line of its own; long(n) is a string of n x's.
constexpr const char* kPrelude =
    "say(string s) { putsl(s); }\n"
    "string long(int n) { string s; while (n > 0) { s = s + \"x\"; n--; } return s; }\n";

// Holds the host past runProgram's end so tests can inspect the widgets, menus, debug lines and
// commands it recorded.
struct ProgramRun {
    RecordingHost host;
    std::string output;  // what the program printed, lines joined with '|'
};

// Compiles main's body after the prelude and runs it to its end.
void runProgram(ProgramRun& run, const std::string& body) {
    Compiler compiler;
    const std::string source = std::string(kPrelude) + "main() {\n" + body + "\n}\n";
    // The body is wrapped as main() after kPrelude, so say() and long() are available to every
    // case.
    ASSERT_EQ(compiler.compileText(utf8ToUtf16(source), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
    const std::vector<std::uint8_t> bytes = encodeApplet(compiler.tables(), SystemTime{});
    const HandlerTable handlers = makeHandlerTable();
    // The machine gets the same table the runtime binds, so the built-ins run against the host's
    // real widgets.
    Machine machine(run.host, handlers, 0);
    ASSERT_EQ(machine.load(bytes), LoadResult::Loaded);
    EXPECT_EQ(machine.run(), RunOutcome::Halted);
    // Google Test evaluates the streamed message only when the check fails, so front() is reached
    // only when there is a message.
    EXPECT_TRUE(run.host.messages.empty()) << run.host.messages.front();
    std::string text = utf16ToUtf8(run.host.console);
    std::string joined;
    // Splits the console text at each CRLF and joins the lines with '|'; for example
    // "first\r\n[]\r\n" becomes "first|[]". Text after the last CRLF is not part of the output.
    for (std::size_t at = 0; (at = text.find("\r\n")) != std::string::npos;) {
        if (!joined.empty()) joined += '|';
        joined += text.substr(0, at);
        text.erase(0, at + 2);
    }
    run.output = joined;
}

struct ProgramCase {
    const char* name;
    const char* body;
    const char* expected;
};

// Google Test prints a parameter with this overload, so failures show the case's name instead of
// its bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.name;
}

class ControlPrograms : public testing::TestWithParam<ProgramCase> {};

TEST_P(ControlPrograms, PrintWhatThePlatformAnswers) {
    ProgramRun run;
    runProgram(run, GetParam().body);
    EXPECT_EQ(run.output, GetParam().expected) << GetParam().body;
}

// Each case's name becomes its test name through the lambda at the end of the list.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlPrograms,
    testing::Values(
        ProgramCase{"DuplicateIdentifiersActOnTheFirstAndDelguiRemovesBoth",
                    "addeditbox(0, 0, 50, 20, 5); addeditbox(0, 30, 50, 20, 5);"
                    "editset(5, \"first\"); say(editget(5));"
                    "delgui(5); say(\"[\" + editget(5) + \"]\");",
                    "first|[]"},
        ProgramCase{"DeletingInTheMiddleKeepsTheOthersReachable",
                    "addcheckbox(0, 0, 9, 9, 1, \"a\"); addcheckbox(0, 0, 9, 9, 2, \"b\");"
                    "addcheckbox(0, 0, 9, 9, 3, \"c\"); addcheckbox(0, 0, 9, 9, 4, \"d\");"
                    "cbxset(1, 1); cbxset(3, -1); cbxset(4, 1); delgui(2);"
                    "say((string) cbxget(1) + (string) cbxget(2) + (string) cbxget(3) +"
                    "    (string) cbxget(4));",
                    "10-11"},
        ProgramCase{
            "DelallguiRemovesTheRangeAndKeepsItsNeighbours",
            "int i; string s; for (i = 9; i <= 20; i++) { addcheckbox(0, 0, 9, 9, i, \"c\");"
            "  cbxset(i, 1); }"
            "delallgui(10, 19);"
            "for (i = 9; i <= 20; i++) s = s + (string) cbxget(i); say(s);",
            "100000000001"},
        ProgramCase{
            "DelallguiOfAReversedRangeRemovesNothing",
            "int i; string s; for (i = 9; i <= 20; i++) { addcheckbox(0, 0, 9, 9, i, \"c\");"
            "  cbxset(i, 1); }"
            "delallgui(20, 10);"
            "for (i = 9; i <= 20; i++) s = s + (string) cbxget(i); say(s);",
            "111111111111"},
        ProgramCase{"CheckStatesAsCbxsetSetsThem",
                    "addcheckbox(0, 0, 9, 9, 1, \"c\"); say((string) cbxget(1));"
                    "cbxset(1, 5); say((string) cbxget(1)); cbxset(1, -1); say((string) cbxget(1));"
                    "cbxset(1, 0); say((string) cbxget(1));",
                    "0|1|-1|0"},
        ProgramCase{"CbxsetChecksRadioButtonsWithoutUncheckingTheOthers",
                    "addradio(0, 0, 9, 9, 1, \"a\"); addradio(0, 0, 9, 9, 2, \"b\");"
                    "cbxset(1, 1); cbxset(2, 1); say((string) cbxget(1) + (string) cbxget(2));"
                    "cbxset(1, 0); say((string) cbxget(1) + (string) cbxget(2));",
                    "11|01"},
        ProgramCase{"PushButtonsEditAndListBoxesHaveNoCheckState",
                    "addbutton(0, 0, 9, 9, 1, \"b\"); addlistbox(0, 0, 9, 9, 2);"
                    "cbxset(1, 1); cbxset(2, 1); say((string) cbxget(1) + (string) cbxget(2));",
                    "00"},
        ProgramCase{"LbaddstrSortsWithoutCaseAndLbinsstrDoesNot",
                    "int i; string s; addlistbox(0, 0, 90, 90, 7);"
                    "say((string) lbaddstr(7, \"pear\") + (string) lbaddstr(7, \"apple\") +"
                    "    (string) lbaddstr(7, \"fig\") + (string) lbaddstr(7, \"Banana\"));"
                    "say((string) lbinsstr(7, 0, \"kiwi\")); say((string) lbinsstr(7, -1, \"zz\"));"
                    "say((string) lbinsstr(7, 9, \"no\"));"
                    "for (i = 0; i < lbgetcnt(7); i++) s = s + lbgettxt(7, i) + \" \"; say(s);",
                    "0011|0|5|-1|kiwi apple Banana fig pear zz "},
        ProgramCase{"LbfndstrIsAPrefixSearchWithoutCaseThatWraps",
                    "addlistbox(0, 0, 90, 90, 7); lbaddstr(7, \"pear\"); lbaddstr(7, \"apple\");"
                    "lbaddstr(7, \"fig\");"
                    "say((string) lbfndstr(7, -1, \"AP\")); say((string) lbfndstr(7, 0, \"ap\"));"
                    "say((string) lbfndstr(7, 1, \"p\")); say((string) lbfndstr(7, -1, \"figs\"));"
                    "say((string) lbfndstr(7, 40, \"f\")); say((string) lbfndstr(7, 2, \"\"));",
                    "0|0|2|-1|1|0"},
        ProgramCase{"TheSelection",
                    "addlistbox(0, 0, 90, 90, 7); lbaddstr(7, \"a\"); lbaddstr(7, \"b\");"
                    "say((string) lbgetcur(7)); say((string) lbsetcur(7, 1));"
                    "say((string) lbgetcur(7)); say((string) lbsetcur(7, 5));"
                    "say((string) lbgetcur(7)); say((string) lbsetcur(7, -1));"
                    "say((string) lbgetcur(7));",
                    "-1|1|1|-1|1|-1|-1"},
        ProgramCase{"DeletingItems",
                    "addlistbox(0, 0, 90, 90, 7); lbaddstr(7, \"a\"); lbaddstr(7, \"b\");"
                    "lbaddstr(7, \"c\"); say((string) lbdelstr(7, 1)); say(lbgettxt(7, 1));"
                    "say((string) lbdelstr(7, 2)); say((string) lbdelstr(7, -1));"
                    "lbrstcnt(7); say((string) lbgetcnt(7));"
                    "say(\"[\" + lbgettxt(7, 0) + \"]\");",
                    "2|c|-1|-1|0|[]"},
        ProgramCase{"AnUnknownIdentifierGivesThePlatformsAnswerForNoWindow",
                    "cbxset(3, 1); editset(3, \"t\"); delgui(3); delallgui(0, 100);"
                    "say((string) cbxget(3) + (string) lbaddstr(3, \"a\") +"
                    "    (string) lbinsstr(3, 0, \"a\") + (string) lbgetcnt(3) +"
                    "    (string) lbgetcur(3) + (string) lbsetcur(3, 0) +"
                    "    (string) lbdelstr(3, 0) + (string) lbfndstr(3, -1, \"a\"));"
                    "say(\"[\" + editget(3) + lbgettxt(3, 0) + \"]\");",
                    "00000000|[]"},
        ProgramCase{"ListBoxBuiltinsOnAnotherKindAnswerZero",
                    "addbutton(0, 0, 9, 9, 3, \"b\");"
                    "say((string) lbaddstr(3, \"a\") + (string) lbgetcnt(3) +"
                    "    (string) lbgetcur(3) + (string) lbfndstr(3, -1, \"a\"));",
                    "0000"},
        ProgramCase{"EditTextIsAnyControlsWindowText",
                    "addbutton(0, 0, 9, 9, 3, \"&Go\"); say(editget(3));"
                    "editset(3, \"Stop\"); say(editget(3));",
                    "&Go|Stop"},
        ProgramCase{
            "TextLimits",
            "addbutton(0, 0, 9, 9, 1, long(300)); say((string) strlen(editget(1)));"
            "addeditbox(0, 0, 9, 9, 2); editset(2, long(2000));"
            "say((string) strlen(editget(2)));"
            "addlistbox(0, 0, 9, 9, 3); lbaddstr(3, long(300));"
            "lbinsstr(3, -1, long(300) + \"y\");"
            "say((string) strlen(lbgettxt(3, 0)) + \" \" + (string) strlen(lbgettxt(3, 1)));",
            "254|1022|255 301"},
        ProgramCase{"Focus",
                    "say((string) guigetfocus()); addeditbox(0, 0, 9, 9, 4);"
                    "addbutton(0, 0, 9, 9, 5, \"b\"); guifocus(4); say((string) guigetfocus());"
                    "guisetfocus(5); say((string) guigetfocus());"
                    "guifocus(99); say((string) guigetfocus());",
                    "-1|4|5|-1"}),
    [](const testing::TestParamInfo<ProgramCase>& row) { return row.param.name; });

// The first 100 checkboxes fill the list, so the 101st is refused and cbxget(101) reads 0.
// delgui(50) frees one place, after which identifier 101 is accepted and reads 1 once it is
// checked. The refusal is the only debug line, and it contains "full".
TEST(ControlList, AHundredAndFirstControlIsRefusedWithADebugLine) {
    ProgramRun run;
    runProgram(run,
               "int i; for (i = 1; i <= 101; i++) addcheckbox(0, 0, 9, 9, i, \"c\");"
               "cbxset(101, 1); say((string) cbxget(101));"
               "delgui(50); addcheckbox(0, 0, 9, 9, 101, \"c\"); cbxset(101, 1);"
               "say((string) cbxget(101));");
    EXPECT_EQ(run.output, "0|1");
    EXPECT_EQ(run.host.controls().count(), 100);
    ASSERT_EQ(run.host.debugLines.size(), 1u);
    EXPECT_NE(run.host.debugLines[0].find("full"), std::string::npos) << run.host.debugLines[0];
}

// The geometry is the application's (x, y, width, height) as passed to addbutton and addlistbox.
// The deleted button 3 is not counted.
TEST(ControlList, ControlsAreWidgetsAtTheApplicationsPlaces) {
    ProgramRun run;
    runProgram(run,
               "addbutton(10, 20, 30, 40, 1, \"&OK\"); addlistbox(5, 6, 70, 80, 2);"
               "addbutton(0, 0, 9, 9, 3, \"x\"); delgui(3);");
    QWidget* button = run.host.controls().find(1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(10, 20, 30, 40));
    EXPECT_TRUE(button->isVisibleTo(run.host.controlParent()));
    EXPECT_EQ(button->parentWidget(), run.host.controlParent());
    QWidget* list = run.host.controls().find(2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(run.host.controls().count(), 2);
}

// With uiClosed set, no widget is made. The six values joined are cbxget 0, guigetfocus -1,
// lbaddstr 0, menu_on 0, menu_off 0 and BuildUserMenuBar 0, which gives "0-10000". Both texts are
// empty.
TEST(ControlBuiltins, AClosedBridgeAnswersTheNeutralValueAtOnce) {
    ProgramRun run;
    run.host.uiClosed = true;
    runProgram(run,
               "addcheckbox(0, 0, 9, 9, 1, \"c\"); cbxset(1, 1);"
               "say((string) cbxget(1) + (string) guigetfocus() + (string) lbaddstr(1, \"a\") +"
               "    (string) menu_on() + (string) menu_off() +"
               "    (string) BuildUserMenuBar(\"A|1\"));"
               "say(\"[\" + editget(1) + lbgettxt(1, 0) + \"]\");");
    EXPECT_EQ(run.output, "0-10000|[]");
    EXPECT_EQ(run.host.controls().count(), 0);
}

// The User menu: its items' texts (separators "-") and identifiers.
std::vector<std::string> menuItems(QMenu& menu) {
    // Each action becomes "text id", with " grey" added when it is disabled. The id is the
    // action's data read as an int, and a separator is "-".
    std::vector<std::string> items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items.emplace_back("-");
        else
            items.push_back(action->text().toStdString() + " " +
                            std::to_string(action->data().toInt()) +
                            (action->isEnabled() ? "" : " grey"));
    }
    return items;
}

// menu_off answers 1 here. BuildUserMenuBar answers 0, and it shows the menu bar again even though
// menu_off came first.
TEST(UserMenu, BuildInsertsTheItemsRemovesNoneAndShowsTheMenuBar) {
    ProgramRun run;
    runProgram(run,
               "say((string) menu_off());"
               "say((string) BuildUserMenuBar(\"Open|100|Save|101|---|0|Exit|102\"));");
    EXPECT_EQ(run.output, "1|0");
    EXPECT_EQ(menuItems(*run.host.userMenu()),
              (std::vector<std::string>{"Open 100", "Save 101", "-", "Exit 102"}));
    EXPECT_TRUE(run.host.menuBarVisible);
}

// The first build uses up the placeholder, so the second finds none and adds nothing. It also
// leaves the bar hidden, as menu_off left it.
TEST(UserMenu, ASecondBuildFindsNoPlaceholderAndChangesNothing) {
    ProgramRun run;
    runProgram(run, "BuildUserMenuBar(\"Open|100\"); menu_off(); BuildUserMenuBar(\"Other|7\");");
    EXPECT_EQ(menuItems(*run.host.userMenu()), (std::vector<std::string>{"Open 100"}));
    EXPECT_FALSE(run.host.menuBarVisible);
}

// "Help" is a label with no identifier after it, so no item is made.
TEST(UserMenu, ASpecificationWithoutPairsLeavesTheMenuEmpty) {
    ProgramRun run;
    runProgram(run, "BuildUserMenuBar(\"Help\");");
    EXPECT_TRUE(menuItems(*run.host.userMenu()).empty());
}

// The triggered items are Save (101), Big (65637 − 65536 = 101) and Low (-1, which wraps to
// 65535). Open at index 0 is not triggered. The host keeps all three commands and their three
// queued events in order. commandId holds the last one, and the first event taken from the queue
// carries 101.
TEST(UserMenu, ChoosingAnItemIsTheCommandEventOfItsIdentifierModulo65536) {
    ProgramRun run;
    runProgram(run, "BuildUserMenuBar(\"Open|100|Save|101|Big|65637|Low|-1\");");
    const QList<QAction*> actions = run.host.userMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    actions[1]->trigger();
    actions[2]->trigger();
    actions[3]->trigger();
    EXPECT_EQ(run.host.commands, (std::vector<std::uint32_t>{101, 101, 65535}));
    EXPECT_EQ(run.host.events().commandId, 65535u);
    ASSERT_EQ(run.host.queue().count(), 3);
    EXPECT_EQ(run.host.queue().take()->wParam, 101u);
}

struct ParseCase {
    const char* name;
    std::u16string menuText;
    // The expected items use the same "label id" and "-" form that GivesTheItems builds from
    // parseUserMenu's output.
    std::vector<std::string> items;  // "label id", "-" for a separator
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class UserMenuParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(UserMenuParsing, GivesTheItems) {
    std::vector<std::string> items;
    // A separator item is written as "-" whatever its label and id, so its id is never compared.
    for (const UserMenuItem& item : parseUserMenu(GetParam().menuText))
        items.push_back(item.separator ? "-"
                                       : utf16ToUtf8(item.label) + " " + std::to_string(item.id));
    EXPECT_EQ(items, GetParam().items);
}

// '|', ',', '^', tab and line feed all separate fields, and a run of them counts as one. " -12x"
// reads as -12 and "+7" as 7. "----x" starts a separator that takes 5 as its identifier, while
// "--" is an ordinary label. The last two cases show a cut at 255 characters. In the first, 248
// x's, '|' and the six digits "123456" make 255, so the seventh digit is lost. In the second,
// "A|1|", 250 y's and '|' already make 255, so "7" is lost and the y label is dropped.
INSTANTIATE_TEST_SUITE_P(
    MenuTexts, UserMenuParsing,
    testing::Values(
        ParseCase{"TheExample",
                  u"Open|100|Save|101|---|0|Exit|102",
                  {"Open 100", "Save 101", "-", "Exit 102"}},
        ParseCase{"Comma", u"Open,100", {"Open 100"}},
        ParseCase{"Caret", u"Open^100", {"Open 100"}}, ParseCase{"Tab", u"Open\t100", {"Open 100"}},
        ParseCase{"LineFeed", u"Open\n100", {"Open 100"}},
        ParseCase{"SeparatorsRunTogether", u"|,Open||^100\t\n|", {"Open 100"}},
        ParseCase{"ALabelWithoutIdentifierIsDropped", u"Open|100|Help", {"Open 100"}},
        ParseCase{"ANonNumberReadsAsZero", u"Open|abc", {"Open 0"}},
        ParseCase{"SignBlanksAndTrailingText", u"A| -12x|B|+7", {"A -12", "B 7"}},
        ParseCase{"ThreeHyphensStartASeparatorAndMoreAreIgnored", u"----x|5|--|6", {"-", "-- 6"}},
        ParseCase{"MnemonicsStayInTheLabel", u"&Open|1", {"&Open 1"}}, ParseCase{"Empty", u"", {}},
        ParseCase{"AnIdentifierCutInsideItsDigits",
                  std::u16string(248, u'x') + u"|1234567",
                  {std::string(248, 'x') + " 123456"}},
        ParseCase{
            "AnIdentifierBeyondTheCut", u"A|1|" + std::u16string(250, u'y') + u"|7", {"A 1"}}),
    [](const testing::TestParamInfo<ParseCase>& row) { return row.param.name; });

}  // namespace
}  // namespace zintra::test
