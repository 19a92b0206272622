// The file handle built-ins on real files in a temporary device root: handle numbers, the
// byte-order mark, ANSI and Unicode text, positions and lengths, the blank entry for unknown
// numbers, and the table emptied at exit.
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/code_page.h"
#include "runtime/lib/file_handles.h"
#include "tests/runtime/lib/file_builtins_harness.h"

namespace zintra::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Results = std::vector<std::string>;

// The two bytes that a Unicode (mode 1) file starts with when fileopen creates it.
const Bytes kMark = {0xFF, 0xFE};

class FileHandleTest : public FileFolderTest {
  protected:
    // Runs the calls in one applet that must end cleanly; their results in order.
    Results results(const std::vector<Call>& calls) {
        // Every call runs in one applet, so handle numbers carry over between the calls of a
        // single results() call but not between two such calls.
        CallsRun run = runCalls(calls);
        EXPECT_EQ(run.outcome, RunOutcome::Halted);
        EXPECT_TRUE(run.host.errors.empty());
        EXPECT_TRUE(run.host.fatalAlerts.empty());
        // Kept so a test can check, after results() returns, the lines the handlers printed.
        m_debugLines = run.host.debugLines;
        return run.results;
    }

    std::vector<std::string> m_debugLines;
};

// Counts this process's open descriptors by listing /proc/self/fd. The listing's own descriptor is
// included every time, so only the difference between two counts is compared.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(FileHandleTest, NumbersFollowTheCountAndStayUnique) {
    // Five files 0..4; closing 0, 2 and 3 leaves 4 and 1 open, so the count 2 is free again
    // and is given; then the count 3 is free; then the count 4 is held and the lowest free
    // number, 0, is given.
    struct Step {
        Call call;
        std::string result;
    };
    // Each fileopen answers the handle number shown; fileclose answers "none".
    const Step steps[] = {
        {{"fileopen", {u"\\a", 0}}, "int 0"}, {{"fileopen", {u"\\b", 0}}, "int 1"},
        {{"fileclose", {1}}, "none"},         {{"fileopen", {u"\\c", 0}}, "int 1"},
        {{"fileopen", {u"\\d", 0}}, "int 2"}, {{"fileopen", {u"\\e", 0}}, "int 3"},
        {{"fileopen", {u"\\f", 0}}, "int 4"}, {{"fileclose", {0}}, "none"},
        {{"fileclose", {2}}, "none"},         {{"fileclose", {3}}, "none"},
        {{"fileopen", {u"\\g", 0}}, "int 2"}, {{"fileopen", {u"\\h", 0}}, "int 3"},
        {{"fileopen", {u"\\i", 0}}, "int 0"}, {{"fileopen", {u"\\j", 0}}, "int 5"},
    };
    std::vector<Call> calls;
    Results expected;
    for (const Step& s : steps) {
        calls.push_back(s.call);
        expected.push_back(s.result);
    }
    // Every number now names its own file: write the file's letter through each number.
    const std::pair<std::int32_t, std::string_view> owners[] = {{0, "\\i"}, {1, "\\c"}, {2, "\\g"},
                                                                {3, "\\h"}, {4, "\\f"}, {5, "\\j"}};
    // All files are opened with mode 0, which is ANSI, so a count of 1 writes exactly one byte:
    // the letter after the backslash. A number that named the wrong file would put its letter in
    // another file.
    for (const auto& [number, path] : owners) {
        calls.push_back(
            {"filewrite", {number, std::u16string(1, static_cast<char16_t>(path[1])), 1}});
        expected.push_back("none");
    }
    EXPECT_EQ(results(calls), expected);
    for (const auto& [number, path] : owners)
        EXPECT_EQ(readBytes(path), bytesOfText(path.substr(1))) << "number " << number;
    // These files were closed before anything was written, so they stay empty.
    for (std::string_view closed : {"\\a", "\\b", "\\d", "\\e"})
        EXPECT_EQ(readBytes(closed), Bytes{}) << closed;
}

// Numbers 0 to 99 are given, and the 101st open answers -1. After 57 is closed, the count is 99;
// number 99 is still held, so the lowest free number, 57, is reused. got[101] is fileclose's
// "none".
TEST_F(FileHandleTest, AHundredFilesFillTheTable) {
    std::vector<Call> calls;
    for (int i = 0; i <= 100; ++i)
        calls.push_back({"fileopen", {utf8ToUtf16("\\f" + std::to_string(i)), 0}});
    calls.push_back({"fileclose", {57}});
    calls.push_back({"fileopen", {u"\\again", 0}});
    const Results got = results(calls);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(got[static_cast<std::size_t>(i)], "int " + std::to_string(i));
    EXPECT_EQ(got[100], "int -1");
    EXPECT_FALSE(exists("\\f100")) << "a refused open creates nothing";
    EXPECT_EQ(got[102], "int 57");
    EXPECT_TRUE(exists("\\again"));
}

TEST_F(FileHandleTest, OpeningAMissingFileCreatesIt) {
    // The Unicode file gets the mark at once, so its length and position are both 2 and its mode
    // reads 1. The ANSI file stays empty at position 0 with mode 0.
    EXPECT_EQ(results({{"fileopen", {u"\\u.txt", 1}},
                       {"filegetlen", {0}},
                       {"filepos", {0}},
                       {"fileopen", {u"\\a.txt", 0}},
                       {"filegetlen", {1}},
                       {"filepos", {1}},
                       {"filemodeget", {0}},
                       {"filemodeget", {1}}}),
              Results({"int 0", "int 2", "int 2", "int 1", "int 0", "int 0", "int 1", "int 0"}));
    EXPECT_EQ(readBytes("\\u.txt"), kMark);
    EXPECT_EQ(readBytes("\\a.txt"), Bytes{});
    EXPECT_TRUE(m_debugLines.empty());
}

TEST_F(FileHandleTest, OpeningUnicodeFilesWithAndWithoutAMark) {
    struct Case {
        Bytes content;
        std::string firstRead;  // fileread of 4 bytes right after fileopen
        bool debugLine;
        std::string position;
    };
    // Four bytes are two UTF-16 characters, read little-endian after the first two bytes. With FE
    // FF 00 61, the pair 00 61 reads as U+6100. The position counts the two skipped bytes plus the
    // bytes actually read.
    const Case cases[] = {
        {{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}, "string \"ab\"", false, "int 6"},
        // Without a mark the first two bytes are skipped all the same.
        {{0x78, 0x78, 0x61, 0x00, 0x62, 0x00}, "string \"ab\"", true, "int 6"},
        {{0xFE, 0xFF, 0x00, 0x61}, "string \"\u6100\"", true, "int 4"},
        {{0xFF, 0xFE}, "string \"\"", false, "int 2"},
        // One byte: the two-byte read gets one, so the position is 1.
        {{0x41}, "string \"\"", true, "int 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.content));
        writeBytes("\\u.txt", c.content);
        EXPECT_EQ(results({{"fileopen", {u"\\u.txt", 1}},
                           {"fileread", {0, 4}},
                           {"filepos", {0}},
                           {"fileclose", {0}}}),
                  Results({"int 0", c.firstRead, c.position, "none"}));
        EXPECT_EQ(m_debugLines,
                  c.debugLine ? Results{"Specified Unicode File has no BOM character at first\n"}
                              : Results{});
        EXPECT_EQ(readBytes("\\u.txt"), c.content) << "opening changes nothing";
    }
}

TEST_F(FileHandleTest, UnicodeWriteSeekRead) {
    // Counts are in bytes. "abc" with 6 after the mark ends at position 8. fileseek answers the
    // new position, 2. A read of 4 gives "ab" and leaves the position at 6. The next read of 100
    // finds only "c", and the one after that finds nothing.
    EXPECT_EQ(results({{"fileopen", {u"\\u.txt", 1}},
                       {"filewrite", {0, u"abc", 6}},
                       {"filepos", {0}},
                       {"fileseek", {0, 2, 0}},
                       {"fileread", {0, 6}},
                       {"fileseek", {0, 2, 0}},
                       {"fileread", {0, 4}},
                       {"filepos", {0}},
                       {"fileread", {0, 100}},
                       {"fileread", {0, 100}}}),
              Results({"int 0", "none", "int 8", "int 2", "string \"abc\"", "int 2",
                       "string \"ab\"", "int 6", "string \"c\"", "string \"\""}));
    EXPECT_EQ(readBytes("\\u.txt"), Bytes({0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
}

TEST_F(FileHandleTest, UnicodeWriteCounts) {
    struct Case {
        std::u16string text;
        std::int32_t count;
        Bytes written;  // after the mark
    };
    // Both byte orders are little-endian: U+20AC is written as AC 20. A count of zero or less
    // writes nothing.
    const Case cases[] = {
        {u"ab", 4, {0x61, 0x00, 0x62, 0x00}},
        {u"ab", 3, {0x61, 0x00, 0x62}},                                // cut inside a character
        {u"ab", 8, {0x61, 0x00, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00}},  // zeros up to count
        {u"", 3, {0x00, 0x00, 0x00}},
        {u"\u20ac", 2, {0xAC, 0x20}},
        {u"ab", 0, {}},
        {u"ab", -4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        // The file is removed first so that each fileopen creates it again with a fresh mark.
        std::filesystem::remove(at("\\u.txt"));
        results({{"fileopen", {u"\\u.txt", 1}},
                 {"filewrite", {0, c.text, c.count}},
                 {"fileclose", {0}}});
        Bytes expected = kMark;
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        EXPECT_EQ(readBytes("\\u.txt"), expected);
    }
}

TEST_F(FileHandleTest, AnsiWriteAndRead) {
    // ANSI writes are counted in bytes as well. "abc" with 5 adds two zeros, "xyz" with 2 writes
    // "xy", the null string with 1 writes one zero, and -1 writes nothing. That gives 5 + 2 + 1 =
    // 8 bytes.
    EXPECT_EQ(results({{"fileopen", {u"\\a.txt", 0}},
                       {"filewrite", {0, u"abc", 5}},
                       {"filepos", {0}},
                       {"filewrite", {0, u"xyz", 2}},
                       {"filewrite", {0, NullText{}, 1}},
                       {"filewrite", {0, u"q", -1}},
                       {"filegetlen", {0}}}),
              Results({"int 0", "none", "int 5", "none", "none", "none", "int 8"}));
    EXPECT_EQ(readBytes("\\a.txt"), Bytes({0x61, 0x62, 0x63, 0x00, 0x00, 0x78, 0x79, 0x00}));

    writeBytes("\\h.txt", bytesOfText("hello"));
    // Reads that run past the end return only what is left. Reads of 0 or less return "" and leave
    // the position at 0.
    EXPECT_EQ(results({{"fileopen", {u"\\h.txt", 0}},
                       {"fileread", {0, 3}},
                       {"fileread", {0, 10}},
                       {"fileread", {0, 10}},
                       {"fileseek", {0, 0, 0}},
                       {"fileread", {0, 0}},
                       {"fileread", {0, -3}},
                       {"filepos", {0}}}),
              Results({"int 0", "string \"hel\"", "string \"lo\"", "string \"\"", "int 0",
                       "string \"\"", "string \"\"", "int 0"}));
}

TEST_F(FileHandleTest, AnsiTextGoesThroughTheCodePage) {
    // WINDOWS-1252: e-acute E9, euro 80, u-umlaut FC; a character it lacks becomes '?'.
    EXPECT_EQ(results({{"fileopen", {u"\\cp.txt", 0}},
                       {"filewrite", {0, u"\u00e9\u20ac\u00fc\u4e2d", 4}},
                       {"fileseek", {0, 0, 0}},
                       {"fileread", {0, 4}}}),
              Results({"int 0", "none", "int 0", "string \"\u00e9\u20ac\u00fc?\""}));
    EXPECT_EQ(readBytes("\\cp.txt"), Bytes({0xE9, 0x80, 0xFC, 0x3F}));

    // The zero byte ends the read, so "B" after it is not in the string even though 5 bytes were
    // asked for.
    writeBytes("\\in.txt", {0x41, 0xC4, 0x9F, 0x00, 0x42});
    EXPECT_EQ(results({{"fileopen", {u"\\in.txt", 0}}, {"fileread", {0, 5}}}),
              Results({"int 0", "string \"A\u00c4\u0178\""}));
}

TEST_F(FileHandleTest, OnlyModeOneIsUnicode) {
    struct Case {
        std::int32_t mode;
        std::string modeGet;
        Bytes file;
    };
    // Only mode 1 writes the mark and reads back as 1. Modes 2 and -1 act like 0.
    const Case cases[] = {
        {1, "int 1", kMark}, {0, "int 0", {}}, {2, "int 0", {}}, {-1, "int 0", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        std::filesystem::remove(at("\\m.txt"));
        EXPECT_EQ(
            results({{"fileopen", {u"\\m.txt", c.mode}}, {"filemodeget", {0}}, {"fileclose", {0}}}),
            Results({"int 0", c.modeGet, "none"}));
        EXPECT_EQ(readBytes("\\m.txt"), c.file);
    }
}

TEST_F(FileHandleTest, ModeSwitchesWithoutTouchingTheFile) {
    // Any non-zero mode given to filemodeset reads back as 1. The switch writes no mark, since the
    // position stays 0. "ab" is then written as two UTF-16 characters, and after mode 0 it is
    // written as two single bytes.
    EXPECT_EQ(results({{"fileopen", {u"\\s.txt", 0}},
                       {"filemodeset", {0, 5}},
                       {"filemodeget", {0}},
                       {"filepos", {0}},
                       {"filewrite", {0, u"ab", 4}},
                       {"filemodeset", {0, 0}},
                       {"filemodeget", {0}},
                       {"filewrite", {0, u"ab", 2}}}),
              Results({"int 0", "none", "int 1", "int 0", "none", "none", "int 0", "none"}));
    EXPECT_EQ(readBytes("\\s.txt"), Bytes({0x61, 0x00, 0x62, 0x00, 0x61, 0x62}));
}

TEST_F(FileHandleTest, SetLengthCutsAndExtends) {
    // Cutting the 8-byte file to 4 moves the position to 4. A length of -1 changes nothing. Length
    // 0 removes the mark too and sets the position to 0.
    EXPECT_EQ(results({{"fileopen", {u"\\u.txt", 1}},
                       {"filewrite", {0, u"abc", 6}},
                       {"filesetlen", {0, 4}},
                       {"filegetlen", {0}},
                       {"filepos", {0}},
                       {"filesetlen", {0, -1}},
                       {"filegetlen", {0}},
                       {"filesetlen", {0, 0}},
                       {"filegetlen", {0}},
                       {"filepos", {0}}}),
              Results({"int 0", "none", "none", "int 4", "int 4", "none", "int 4", "none", "int 0",
                       "int 0"}));
    EXPECT_EQ(readBytes("\\u.txt"), Bytes{}) << "the mark goes with the rest";

    // Extending pads with zeros and moves the position to the new end, 5. fileseekend answers that
    // same end.
    EXPECT_EQ(results({{"fileopen", {u"\\a.txt", 0}},
                       {"filewrite", {0, u"ab", 2}},
                       {"filesetlen", {0, 5}},
                       {"filepos", {0}},
                       {"fileseekend", {0}}}),
              Results({"int 0", "none", "none", "int 5", "int 5"}));
    EXPECT_EQ(readBytes("\\a.txt"), Bytes({0x61, 0x62, 0x00, 0x00, 0x00}));
}

TEST_F(FileHandleTest, SeekOrigins) {
    writeBytes("\\s.txt", bytesOfText("0123456789"));
    // Origin 0 is the start, 1 the current position and 2 the end. For example, -1 from the end of
    // the ten bytes gives 9. The read of 5 there gets only "9" and moves the position to 10. A
    // failed seek answers -1 and leaves the position at 10. Seeking to 15 is allowed, but it
    // neither grows the file nor counts as the end.
    EXPECT_EQ(results({{"fileopen", {u"\\s.txt", 0}},
                       {"fileseek", {0, 4, 0}},
                       {"fileseek", {0, 3, 1}},
                       {"fileseek", {0, -2, 1}},
                       {"fileseek", {0, -1, 2}},
                       {"fileread", {0, 5}},
                       {"fileseek", {0, -20, 1}},  // before the start: fails, stays
                       {"filepos", {0}},
                       {"fileseek", {0, 1, 3}},  // no such origin
                       {"filepos", {0}},
                       {"fileseek", {0, 15, 0}},  // beyond the end is a position
                       {"fileseekend", {0}},
                       {"filegetlen", {0}},
                       {"filepos", {0}}}),
              Results({"int 0", "int 4", "int 7", "int 5", "int 9", "string \"9\"", "int -1",
                       "int 10", "int -1", "int 10", "int 15", "int 10", "int 10", "int 10"}));
    EXPECT_EQ(readBytes("\\s.txt"), bytesOfText("0123456789"));
}

TEST_F(FileHandleTest, UnknownNumbersActOnABlankEntry) {
    writeBytes("\\k.txt", bytesOfText("keep"));
    // Number 7 was never opened. Every call on it answers as on an empty entry: mode 1, position
    // and length 0, an empty read, and writes and cuts that reach no file. After fileclose(0),
    // number 0 acts the same way, and -1 also reads mode 1.
    EXPECT_EQ(
        results({{"fileopen", {u"\\k.txt", 0}},
                 {"fileclose", {7}},
                 {"filemodeset", {7, 0}},
                 {"filemodeget", {7}},
                 {"fileflush", {7}},
                 {"filepos", {7}},
                 {"filegetlen", {7}},
                 {"fileseekend", {7}},
                 {"fileseek", {7, 3, 0}},
                 {"fileseek", {7, 3, 9}},
                 {"fileread", {7, 4}},
                 {"filewrite", {7, u"xx", 2}},
                 {"filesetlen", {7, 0}},
                 {"fileclose", {0}},
                 {"filepos", {0}},
                 {"fileread", {0, 4}},
                 {"filemodeget", {-1}}}),
        Results({"int 0", "none", "none", "int 1", "none", "int 0", "int 0", "int 0", "int 0",
                 "int 0", "string \"\"", "none", "none", "none", "int 0", "string \"\"", "int 1"}));
    EXPECT_EQ(readBytes("\\k.txt"), bytesOfText("keep"));
}

TEST_F(FileHandleTest, FlushLeavesTheBytesInTheFile) {
    // The flushed bytes are read back from disk while the handle is still open.
    EXPECT_EQ(
        results(
            {{"fileopen", {u"\\f.txt", 0}}, {"filewrite", {0, u"data", 4}}, {"fileflush", {0}}}),
        Results({"int 0", "none", "none"}));
    EXPECT_EQ(readBytes("\\f.txt"), bytesOfText("data"));
}

TEST_F(FileHandleTest, OpenFailures) {
    std::filesystem::create_directory(at("\\dir"));
    writeBytes("\\locked.txt", bytesOfText("keep"));
    ASSERT_EQ(::chmod(at("\\locked.txt").c_str(), 0444), 0);
    // Each open fails with -1: a folder, a read-only file in mode 1, a missing parent folder, the
    // null string and the empty path. The failed opens use no numbers, so the last open still gets
    // 0.
    EXPECT_EQ(results({{"fileopen", {u"\\dir", 0}},
                       {"fileopen", {u"\\locked.txt", 1}},
                       {"fileopen", {u"\\nowhere\\x.txt", 0}},
                       {"fileopen", {NullText{}, 0}},
                       {"fileopen", {u"", 1}},
                       {"fileopen", {u"\\ok.txt", 0}}}),
              Results({"int -1", "int -1", "int -1", "int -1", "int -1", "int 0"}));
    EXPECT_EQ(readBytes("\\locked.txt"), bytesOfText("keep"));
}

TEST_F(FileHandleTest, UnicodeReadsEndAtTheFirstZeroCharacter) {
    // The first read of 4 bytes stops at the zero character and returns "a", yet all 4 bytes are
    // consumed, leaving the position at 6. The next read of 3 bytes gets 62 00 and the odd byte
    // 63, giving "bc" and position 9.
    writeBytes("\\z.txt", {0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00, 0x63});
    EXPECT_EQ(results({{"fileopen", {u"\\z.txt", 1}},
                       {"fileread", {0, 4}},
                       {"filepos", {0}},
                       {"fileread", {0, 3}},
                       {"filepos", {0}}}),
              Results({"int 0", "string \"a\"", "int 6", "string \"bc\"", "int 9"}));
}

TEST_F(FileHandleTest, ReadBufferTheValuePoolCannotGiveEndsTheRuntime) {
    writeBytes("\\r.txt", bytesOfText("abc"));
    // A 1 MiB value pool cannot give a 64 MiB read buffer. The read raises a fatal alert, and the
    // run stops before CreateDirectory, so no folder is created.
    CallsRun run = runCalls({{"fileopen", {u"\\r.txt", 0}},
                             {"fileread", {0, 64 * 1024 * 1024}},
                             {"CreateDirectory", {u"\\after"}}},
                            1024 * 1024);
    EXPECT_EQ(run.results.at(0), "int 0");
    EXPECT_EQ(run.results.at(2), "not reached");
    EXPECT_EQ(run.host.fatalAlerts, Results{"Fail to Allocate memory for Read Buffer"});
    EXPECT_TRUE(run.host.errors.empty());
    EXPECT_FALSE(exists("\\after"));
}

// The runtime owns its file table: while it lives the applet's files stay open between calls;
// its end flushes and closes every file left open, and the next runtime numbers from 0 again.
TEST_F(FileHandleTest, TheRuntimesEndClosesEveryFileAndTheNextNumbersFromZero) {
    // The run is kept alive inside the block. Its three files hold three more descriptors until it
    // is destroyed at the closing brace.
    const int before = openDescriptors();
    {
        const CallsRun run = runCalls({{"fileopen", {u"\\a.txt", 0}},
                                       {"fileopen", {u"\\b.txt", 1}},
                                       {"fileopen", {u"\\c.txt", 0}},
                                       {"filewrite", {1, u"b", 2}},
                                       {"filewrite", {2, u"c", 1}}});
        EXPECT_EQ(run.results, Results({"int 0", "int 1", "int 2", "none", "none"}));
        EXPECT_EQ(openDescriptors(), before + 3);
    }
    EXPECT_EQ(openDescriptors(), before);
    // b.txt is Unicode, so "b" with count 2 comes after the mark. c.txt is ANSI and holds one
    // byte.
    EXPECT_EQ(readBytes("\\b.txt"), Bytes({0xFF, 0xFE, 0x62, 0x00}));
    EXPECT_EQ(readBytes("\\c.txt"), bytesOfText("c"));
    // In a new run, number 1 is an empty entry at position 0, and the first open gets 0 again.
    EXPECT_EQ(results({{"filepos", {1}}, {"fileopen", {u"\\d.txt", 0}}}),
              Results({"int 0", "int 0"}));
}

// Two runtimes in one process do not see each other's files.
TEST_F(FileHandleTest, TwoRuntimesHaveTablesOfTheirOwn) {
    // The first run writes "a" through its own 0. The second run's 0 names b.txt, whose length
    // stays 0.
    const CallsRun first = runCalls({{"fileopen", {u"\\a.txt", 0}}, {"filewrite", {0, u"a", 1}}});
    const CallsRun second = runCalls({{"fileopen", {u"\\b.txt", 0}}, {"filegetlen", {0}}});
    EXPECT_EQ(first.results, Results({"int 0", "none"}));
    EXPECT_EQ(second.results, Results({"int 0", "int 0"}));  // its own file 0, still empty
}

}  // namespace
}  // namespace zintra::test
