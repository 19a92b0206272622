// The system, sound and shell built-ins on a real machine with the recording host: its fake
// sound output, its close requests and wait cursor; real scripts, links and lists on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <QFile>
#include <QXmlStreamReader>

#include "runtime/lib/scheduling.h"
#include "runtime/lib/system.h"
#include "tests/runtime/lib/file_builtins_harness.h"
#include "tests/runtime/lib/value_builtins_harness.h"

namespace zintra::test {
namespace {

using Results = std::vector<std::string>;
using namespace std::chrono_literals;

// Adds nothing to the file-folder fixture; the tests below use its helpers: runCalls, call,
// writeBytes, readBytes, exists, at and m_root, the folder on disk onto which at maps the
// built-ins' backslash paths.
class SystemBuiltinsTest : public FileFolderTest {};

// Waits up to two seconds for a condition that another process or thread makes true.
template <typename Condition>
bool eventually(Condition condition) {
    // Two hundred polls 10 ms apart give the two-second limit; only sleeping time is counted, so a
    // slow condition stretches the real wait.
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last check after the final sleep, so a condition that turns true during the last 10 ms
    // still counts.
    return condition();
}

// Calls one built-in with int and string constants in a hand-made applet on a LibraryRun, so
// that the test can reach the recording host before and after; the result lands in global 0.
void assembleCall(AppletAssembler& applet, std::string_view builtin,
                  const std::vector<Datum>& arguments) {
    for (const Datum& argument : arguments)
        pushConstant(applet, argument);
    // Arguments were pushed first to last, so the first argument lies deepest on the stack; the
    // Pop after SetG leaves the stack as it was before the call.
    applet.op(Op::CallBI, builtinRow(builtin)).op(Op::SetG, 0).op(Op::Pop);
}

AppletAssembler oneCall(std::string_view builtin, const std::vector<Datum>& arguments) {
    AppletAssembler applet;
    // Global 0 receives the result; a built-in that returns nothing leaves it holding NoValue, as
    // the beep test checks.
    applet.addGlobal(ValueType::Int);
    assembleCall(applet, builtin, arguments);
    applet.op(Op::Halt);
    return applet;
}

// Kinds 1 to 3 name three desktop event sounds; any other kind, zero and negative included, plays
// the bell.
TEST(Beep, KindsPlayTheDesktopsEventSounds) {
    const struct {
        std::int32_t kind;
        const char* event;
    } cases[] = {{1, "dialog-information"},
                 {2, "dialog-warning"},
                 {3, "dialog-error"},
                 {0, "bell"},
                 {7, "bell"},
                 {-1, "bell"}};
    for (const auto& c : cases) {
        // A fresh run for each case, so the recorded events hold only this call's sound.
        LibraryRun run;
        EXPECT_EQ(run.run(oneCall("beep", {c.kind})), RunOutcome::Halted);
        EXPECT_EQ(run.host.sound->events, Results{c.event}) << "beep(" << c.kind << ")";
        EXPECT_EQ(run.global(0), Datum{NoValue{}});
    }
}

TEST(Wave, PlayAndReturnThenAnyOtherFlagStopsIt) {
    LibraryRun run;
    AppletAssembler applet;
    applet.addGlobal(ValueType::Int);
    applet.addGlobal(ValueType::Int);
    // Flag 1 starts the sound and returns at once. The second call passes an empty name with flag
    // 9, which only stops what plays.
    assembleCall(applet, "wave", {std::u16string(u"\\sounds\\ding.wav"), 1});
    applet.op(Op::CString, applet.addString(u"")).op(Op::CInt, 9);
    applet.op(Op::CallBI, builtinRow("wave")).op(Op::SetG, 1).op(Op::Pop).op(Op::Halt);
    ::setenv("ZINTRA_ROOT", "/device", 1);
    // The run happens while ZINTRA_ROOT is /device, so \sounds\ding.wav is mapped to
    // /device/sounds/ding.wav; the variable is removed afterwards so later tests do not see it.
    EXPECT_EQ(run.run(applet), RunOutcome::Halted);
    ::unsetenv("ZINTRA_ROOT");
    // One file only: the stopping call with the empty name started nothing.
    EXPECT_EQ(run.host.sound->files, Results{"/device/sounds/ding.wav"});
    EXPECT_EQ(run.global(0), Datum{1});
    EXPECT_EQ(run.global(1), Datum{1});
    EXPECT_EQ(run.host.sound->stops, 1);
    EXPECT_FALSE(run.host.sounds().playing());
}

TEST(Wave, NoStopModeRefusesWhileALoopPlaysAndLeavesItPlaying) {
    LibraryRun run;
    AppletAssembler applet;
    applet.addGlobal(ValueType::Int);
    applet.addGlobal(ValueType::Int);
    // Flag 2 loops the sound; flag 3 in the next call must not interrupt it.
    assembleCall(applet, "wave", {std::u16string(u"loop.wav"), 2});
    applet.op(Op::CString, applet.addString(u"other.wav")).op(Op::CInt, 3);
    applet.op(Op::CallBI, builtinRow("wave")).op(Op::SetG, 1).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(run.run(applet), RunOutcome::Halted);
    EXPECT_EQ(run.global(0), Datum{1});
    // The refused call returns 0 and records neither a file nor a stop.
    EXPECT_EQ(run.global(1), Datum{0});
    EXPECT_EQ(run.host.sound->files, Results{"loop.wav"});
    EXPECT_EQ(run.host.sound->stops, 0);
    EXPECT_TRUE(run.host.sounds().playing());

    // The loop starts again each time the sound ends, until it is stopped.
    run.host.sound->finish();
    // The restart after finish is not seen at once, so the test polls until a second play of the
    // same file is recorded.
    EXPECT_TRUE(eventually([&] { return run.host.sound->files.size() == 2; }));
    run.host.sound->finish();
    EXPECT_TRUE(eventually([&] { return run.host.sound->files.size() == 3; }));
    run.host.sounds().stop();
    EXPECT_FALSE(run.host.sounds().playing());
    // After stop, an ending sound must not restart the loop; the 50 ms sleep gives a wrong restart
    // time to show as a fourth file.
    run.host.sound->finish();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(run.host.sound->files.size(), 3u);
}

TEST(Wave, PlayAndWaitReturnsWhenTheSoundHasEnded) {
    LibraryRun run;
    // The thread waits until flag 0 has started the file, then ends it 100 ms later; the run
    // blocks meanwhile.
    std::thread ender([&run] {
        eventually([&run] { return run.host.sound->filePlaying(); });
        std::this_thread::sleep_for(100ms);
        run.host.sound->finish();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.run(oneCall("wave", {std::u16string(u"a.wav"), 0})), RunOutcome::Halted);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the checks, since the thread refers to run.
    ender.join();
    EXPECT_EQ(run.global(0), Datum{1});
    // At least 100 ms proves the call returned only after finish, not when playing began.
    EXPECT_GE(waited, 100ms);
    EXPECT_FALSE(run.host.sounds().playing());
}

TEST(Wave, StoppingTheRuntimeEndsAWaitForASoundThatDoesNotEnd) {
    LibraryRun run;
    std::thread stopper([&run] {
        eventually([&run] { return run.host.sound->filePlaying(); });
        // Stopping the machine from another thread ends the wait, and the run reports Stopped
        // instead of Halted.
        run.machine->stop();
    });
    EXPECT_EQ(run.run(oneCall("wave", {std::u16string(u"long.wav"), 0})), RunOutcome::Stopped);
    stopper.join();
}

TEST(Wave, WithoutASoundServiceEveryModeFails) {
    for (const std::int32_t flags : {0, 1, 2, 3}) {
        LibraryRun run;
        // With no sound service, every flag returns 0 at once, flag 0 included, and no error is
        // raised.
        run.host.sound->available = false;
        EXPECT_EQ(run.run(oneCall("wave", {std::u16string(u"a.wav"), flags})), RunOutcome::Halted);
        EXPECT_EQ(run.global(0), Datum{0}) << "flags " << flags;
        EXPECT_TRUE(run.host.errors.empty());
    }
}

TEST_F(SystemBuiltinsTest, WaveArgumentErrorsStopTheApplet) {
    // A null file name is a reported argument error that stops the applet: the following ticks
    // call never runs.
    const CallsRun nullFile = runCalls({{"wave", {NullText{}, 1}}, {"ticks", {}}});
    EXPECT_EQ(nullFile.host.errors,
              Results{"Bad Argument [int wave(string filename,int flagsound)]"});
    EXPECT_EQ(nullFile.results.at(1), "not reached");

    // Only a damaged applet can pass flags that are not an int.
    LibraryRun run;
    AppletAssembler applet;
    applet.addGlobal(ValueType::Int);
    // The second constant is a string where the int flags belong; the run ends in RuntimeError
    // with a different message and plays nothing.
    applet.op(Op::CString, applet.addString(u"a.wav"));
    applet.op(Op::CString, applet.addString(u"1"));
    applet.op(Op::CallBI, builtinRow("wave")).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);
    EXPECT_EQ(run.run(applet), RunOutcome::RuntimeError);
    EXPECT_EQ(run.host.errors,
              Results{"int wave(string filename,int flagsound) has bad arguments"});
    EXPECT_TRUE(run.host.sound->files.empty());
}

TEST_F(SystemBuiltinsTest, TicksAroundASleepDifferByTheSleep) {
    const CallsRun run = runCalls({{"ticks", {}}, {"sleep", {200}}, {"ticks", {}}});
    ASSERT_EQ(run.outcome, RunOutcome::Halted);
    // Results read as "int N", so substr(4) skips the type word.
    const auto ticks = [&](int i) { return std::stoll(run.results.at(i).substr(4)); };
    EXPECT_EQ(run.results.at(1), "none");
    // The difference is taken modulo 2^32, so a 32-bit tick count that wraps between the reads
    // still gives the sleep; for example 2147483600 then -2147483496 gives 200.
    const long long elapsed = static_cast<std::uint32_t>(ticks(2) - ticks(0));
    EXPECT_GE(elapsed, 200);
    // The upper bound catches ticks counted in a unit other than milliseconds.
    EXPECT_LT(elapsed, 2000);
}

TEST_F(SystemBuiltinsTest, QuitAsksForTheCloseAndTheAppletStopsAtOnce) {
    // quit asks the host to close once and stops the run at once; the directory call after it
    // never runs, so \after is never created.
    const CallsRun run = runCalls({{"quit", {}}, {"CreateDirectory", {u"\\after"}}});
    EXPECT_EQ(run.host.closeRequests, 1);
    EXPECT_EQ(run.outcome, RunOutcome::Stopped);
    // Not even the store of quit's own result runs.
    EXPECT_EQ(run.results, Results({"not reached", "not reached"}));
    EXPECT_FALSE(exists("\\after"));
}

TEST_F(SystemBuiltinsTest, DebugoutWritesTheTextUnchangedAndLeavesNoValue) {
    const CallsRun run = runCalls(
        {{"strlen", {u"four"}}, {"debugout", {u"line one\r\nno end"}}, {"debugout", {u""}}});
    EXPECT_EQ(run.results, Results({"int 4", "none", "none"}));
    EXPECT_EQ(run.host.debugLines, Results({"line one\r\nno end", ""}));
}

TEST_F(SystemBuiltinsTest, CursorwaitTurnsTheWaitCursorOnAndOff) {
    // Any nonzero argument turns the wait cursor on, so -5 counts as on.
    const CallsRun run = runCalls({{"cursorwait", {1}}, {"cursorwait", {0}}, {"cursorwait", {-5}}});
    EXPECT_EQ(run.results, Results({"none", "none", "none"}));
    EXPECT_EQ(run.host.waitCursor, std::vector<bool>({true, false, true}));
}

TEST_F(SystemBuiltinsTest, ShortcutMakesALinkToTheMappedTarget) {
    writeBytes("\\target.txt", bytesOfText("t"));
    // The link is a symbolic link between the two mapped paths, and reading through it gives the
    // target's bytes.
    EXPECT_EQ(call("shortcut", {u"\\link.txt", u"\\target.txt"}), "int 1");
    EXPECT_EQ(std::filesystem::read_symlink(at("\\link.txt")), at("\\target.txt"));
    EXPECT_EQ(readBytes("\\link.txt"), bytesOfText("t"));
    // An existing link is not replaced; a null link creates nothing.
    EXPECT_EQ(call("shortcut", {u"\\link.txt", u"\\elsewhere.txt"}), "int 0");
    EXPECT_EQ(call("shortcut", {NullText{}, u"\\target.txt"}), "int 0");
    // Only the target and the first link remain: neither refused call created a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_root),
                            std::filesystem::directory_iterator()),
              2);
}

// A script that writes each argument it got on a line of its own, then ends.
std::filesystem::path writeArgumentScript(const std::filesystem::path& folder) {
    // The space in the name makes exec pass the path as a single word.
    const std::filesystem::path script = folder / "show args.sh";
    // The script writes args.txt.part and then renames it, so args.txt appears only complete and
    // the test's poll for it never reads half a file.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                          << (folder / "args.txt").string() << ".part\"\nmv \""
                          << (folder / "args.txt").string() << ".part\" \""
                          << (folder / "args.txt").string() << "\"\n";
    // owner_all includes execute, which makes the script a program that exec can start.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Children of this process that have ended but were not collected.
int zombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name in parentheses may itself contain spaces or parentheses, so the last
        // ')' marks where the fixed fields begin.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Skipping ") " leaves the state letter followed by the parent's process id.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

TEST_F(SystemBuiltinsTest, ExecStartsAProgramWithItsWordsAndNoShell) {
    writeArgumentScript(m_root);
    // Quotes and backslashes group words, while $, ;, backquotes and * pass through literally:
    // nothing is expanded by a shell.
    const std::u16string parameters = uR"("two words" 'it"s' plain\ space $HOME;ls `id` *)";
    // The verb is "open" in any case, or empty.
    for (const std::u16string verb : {u"open", u"", u"OPEN"}) {
        // Removing the last run's output makes the poll wait for this call's script.
        std::filesystem::remove(m_root / "args.txt");
        EXPECT_EQ(call("exec", {verb, u"\\show args.sh", parameters}), "int 1");
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(m_root / "args.txt"); }));
        EXPECT_EQ(readText(m_root / "args.txt"),
                  "two words\nit\"s\nplain space\n$HOME;ls\n`id`\n*\n");
    }
    // Every started program has been collected, so no ended child is left uncollected.
    EXPECT_TRUE(eventually([] { return zombieChildren() == 0; }));
}

TEST_F(SystemBuiltinsTest, ExecFailures) {
    writeArgumentScript(m_root);
    const struct {
        std::u16string verb;
        std::u16string file;
    } cases[] = {
        {u"open", u"\\missing.sh"},            // nothing there
        {u"openopenopen", u"\\show args.sh"},  // cut to "openopeno", which is no verb
        {u"print", u"\\show args.sh"},         // other verbs are refused
        {u"open", u""},                        // no file at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(call("exec", {c.verb, c.file, u""}), "int 0");
    // The pause gives a wrongly started script time to write args.txt before its absence is
    // checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(std::filesystem::exists(m_root / "args.txt"));
}

TEST_F(SystemBuiltinsTest, ProgramsStartDocumentsAndUrlsOpenOthersAreRefused) {
    writeBytes("\\notes.txt", bytesOfText("n"));
    // Without execute bits the file counts as a document, which is opened with the desktop instead
    // of started.
    std::filesystem::permissions(at("\\notes.txt"), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
    EXPECT_EQ(execActionFor(u"open", "/bin/sh"), ExecAction::StartProgram);
    EXPECT_EQ(execActionFor(u"", at("\\notes.txt").string()), ExecAction::OpenWithDesktop);
    EXPECT_EQ(execActionFor(u"open", "https://example.org/x"), ExecAction::OpenWithDesktop);
    EXPECT_EQ(execActionFor(u"open", "/no/such/file"), ExecAction::Refuse);
    EXPECT_EQ(execActionFor(u"edit", "/bin/sh"), ExecAction::Refuse);
}

TEST(Runapptime, TheDateOfNowWithMonthDayHourAndMinuteReplaced) {
    std::tm now{};
    now.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 2 is March; the year and seconds of now are kept.
    now.tm_mon = 2;
    now.tm_mday = 5;
    now.tm_hour = 17;
    now.tm_min = 44;
    now.tm_sec = 13;
    // Month 12, day 24, 08:00 replace March 5 17:44, and the seconds 13 stay.
    const ScheduleTime christmas = scheduleTimeFrom(now, 12, 24, 8, 0);
    EXPECT_EQ(calendarText(christmas), "2026-12-24 08:00:13");
    // The same moment written as CCYYMMDDhhmm.SS.
    EXPECT_EQ(atTimeText(christmas), "202612240800.13");
    // A day that does not exist is refused before any scheduler is asked.
    EXPECT_FALSE(scheduleProgram("/bin/true", scheduleTimeFrom(now, 2, 30, 8, 0)));
    // Month 13 and hour 24 are refused like 30 February.
    EXPECT_FALSE(scheduleProgram("/bin/true", scheduleTimeFrom(now, 13, 1, 8, 0)));
    EXPECT_FALSE(scheduleProgram("/bin/true", scheduleTimeFrom(now, 1, 1, 24, 0)));
}

// The hrefs of the bookmarks in an xbel file, in order; empty when it is not well-formed.
Results bookmarkHrefs(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    Results hrefs;
    while (!xml.atEnd()) {
        xml.readNext();
        // name() is the local name, so the bookmark:application elements, whose local name is
        // application, are not counted.
        if (xml.isStartElement() && xml.name() == u"bookmark")
            hrefs.push_back(xml.attributes().value("href").toString().toStdString());
    }
    // A file that is not well-formed gives an empty list, which also fails any test expecting
    // hrefs.
    if (xml.hasError()) return {};
    return hrefs;
}

// The other program's entry stays first; a.txt, added twice, keeps a single entry that moves after
// b c.txt, and the space in the name is written as %20.
TEST_F(SystemBuiltinsTest, RecentdocKeepsOneEntryPerFileNewestLastAndOthersEntries) {
    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    std::filesystem::create_directories(m_root / "data");
    std::ofstream(m_root / "data" / "recently-used.xbel")
        << "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\" "
           "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
           "<bookmark href=\"file:///other/program.txt\" added=\"2020-01-01T00:00:00Z\">"
           "<info><metadata owner=\"http://freedesktop.org\"><bookmark:applications>"
           "<bookmark:application name=\"other\" exec=\"other\" count=\"1\"/>"
           "</bookmark:applications></metadata></info></bookmark>\n</xbel>\n";
    writeBytes("\\a.txt", bytesOfText("a"));
    writeBytes("\\b c.txt", bytesOfText("b"));
    EXPECT_EQ(call("recentdoc", {u"\\a.txt"}), "none");
    EXPECT_EQ(call("recentdoc", {u"\\b c.txt"}), "none");
    EXPECT_EQ(call("recentdoc", {u"\\a.txt"}), "none");
    const std::string root = "file://" + m_root.string();
    EXPECT_EQ(bookmarkHrefs(m_root / "data" / "recently-used.xbel"),
              Results({"file:///other/program.txt", root + "/b%20c.txt", root + "/a.txt"}));
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(SystemBuiltinsTest, RecentdocStartsAListWhereThereIsNone) {
    ::setenv("XDG_DATA_HOME", (m_root / "fresh" / "share").c_str(), 1);
    writeBytes("\\a.txt", bytesOfText("a"));
    EXPECT_EQ(call("recentdoc", {u"\\a.txt"}), "none");
    EXPECT_EQ(bookmarkHrefs(m_root / "fresh" / "share" / "recently-used.xbel"),
              Results{"file://" + m_root.string() + "/a.txt"});
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace zintra::test
