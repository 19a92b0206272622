// The file built-ins by path on real files in a temporary device root: results, the bytes left
// on disk, the debug lines for null paths and the attribute codes.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/code_page.h"
#include "runtime/lib/files.h"
#include "tests/runtime/lib/file_builtins_harness.h"

namespace zintra::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The three characters "abc" as UTF-16LE, each a low byte then a zero high byte, so 6 bytes hold 3
// characters; most tests write this and compare the bytes left on disk against it.
const Bytes kAbc = {0x61, 0x00, 0x62, 0x00, 0x63, 0x00};

// Adds one helper to FileFolderTest. Every test gets its own device root, and at() gives the host
// path behind an applet path, which is what chmod and std::filesystem act on.
class PathBuiltinTest : public FileFolderTest {
  protected:
    // Mode 0444 clears every write bit. An ASSERT inside a void helper returns only from the
    // helper, so a failed chmod is reported but the calling test goes on.
    void makeReadOnly(std::string_view appletPath) const {
        ASSERT_EQ(::chmod(at(appletPath).c_str(), 0444), 0);
    }
};

// Each single bit in the table maps to a small code from 1 to 7, and the all-ones word gives -1;
// every other word comes back as its own value. For example 0x21 gives 33 and 0x30 gives 48. By
// that rule 0x3 and 0x10 both give 3.
TEST(FileAttributeCode, MapsOnlyTheSingleBitsAndTheMissingFile) {
    struct Case {
        std::uint32_t word;
        std::int32_t code;
    };
    const Case cases[] = {
        {0x20, 1},  {0x800, 2},       {0x10, 3},  {0x2, 4},   {0x80, 5}, {0x1, 6},
        {0x4, 7},   {0xFFFFFFFF, -1}, {0x0, 0},   {0x21, 33}, {0x3, 3},  {0x30, 48},
        {0x12, 18}, {0x22, 34},       {0x40, 64}, {0x8, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileAttributeCode(c.word), c.code) << "word 0x" << std::hex << c.word;
}

// The argument order is destination, source, then the fail-if-exists flag. With the flag at 1 and
// the destination already there, the result is 0 and the old bytes stay. With the flag at 0 the
// destination takes the new bytes, and the source is left as it was.
TEST_F(PathBuiltinTest, CopyFileKeepsOrOverwritesTheDestination) {
    writeBytes("\\a.txt", kAbc);
    EXPECT_EQ(call("CopyFile", {u"\\b.txt", u"\\a.txt", 1}), "int 1");
    EXPECT_EQ(readBytes("\\b.txt"), kAbc);

    writeBytes("\\a.txt", bytesOfText("new"));
    EXPECT_EQ(call("CopyFile", {u"\\b.txt", u"\\a.txt", 1}), "int 0");
    EXPECT_EQ(readBytes("\\b.txt"), kAbc);

    EXPECT_EQ(call("CopyFile", {u"\\b.txt", u"\\a.txt", 0}), "int 1");
    EXPECT_EQ(readBytes("\\b.txt"), bytesOfText("new"));
    EXPECT_EQ(readBytes("\\a.txt"), bytesOfText("new"));
}

// Every refusal gives 0 and must leave the disk alone. The checks after the loop show that the
// source and the read-only file still hold their bytes, and that no destination was made.
TEST_F(PathBuiltinTest, CopyFileRefusals) {
    writeBytes("\\a.txt", kAbc);
    std::filesystem::create_directory(at("\\dir"));
    writeBytes("\\locked.txt", bytesOfText("keep"));
    makeReadOnly("\\locked.txt");
    struct Case {
        std::u16string dest, source;
        std::int32_t failIfExists;
    };
    const Case cases[] = {
        {u"\\b.txt", u"\\missing.txt", 0},     // no source
        {u"\\a.txt", u"\\a.txt", 0},           // onto itself: must not empty it
        {u"\\dir", u"\\a.txt", 0},             // a folder is no file
        {u"\\nowhere\\b.txt", u"\\a.txt", 0},  // no such folder
        {u"\\locked.txt", u"\\a.txt", 0},      // read-only destination
        {u"\\c.txt", u"\\dir", 0},             // a folder as source
    };
    for (const Case& c : cases)
        EXPECT_EQ(call("CopyFile", {c.dest, c.source, c.failIfExists}), "int 0");
    EXPECT_EQ(readBytes("\\a.txt"), kAbc);
    EXPECT_EQ(readBytes("\\locked.txt"), bytesOfText("keep"));
    EXPECT_FALSE(exists("\\b.txt"));
    EXPECT_FALSE(exists("\\c.txt"));
}

// The copy reports 33, which is the same code GetFileAttrCodes expects for a file made read-only
// here. So the copy keeps the source's lack of write permission.
TEST_F(PathBuiltinTest, CopyOfAReadOnlyFileIsReadOnly) {
    writeBytes("\\a.txt", kAbc);
    makeReadOnly("\\a.txt");
    EXPECT_EQ(call("CopyFile", {u"\\b.txt", u"\\a.txt", 1}), "int 1");
    EXPECT_EQ(readBytes("\\b.txt"), kAbc);
    EXPECT_EQ(call("GetFileAttr", {u"\\b.txt"}), "int 33");
}

// The destination comes first. If it already exists the result is 0 and both files keep their
// bytes, and a missing source also gives 0. A folder moves with its contents, as the last step
// shows.
TEST_F(PathBuiltinTest, MoveFileRenamesButNeverReplaces) {
    writeBytes("\\old.txt", kAbc);
    EXPECT_EQ(call("MoveFile", {u"\\new.txt", u"\\old.txt"}), "int 1");
    EXPECT_FALSE(exists("\\old.txt"));
    EXPECT_EQ(readBytes("\\new.txt"), kAbc);

    writeBytes("\\other.txt", bytesOfText("other"));
    EXPECT_EQ(call("MoveFile", {u"\\new.txt", u"\\other.txt"}), "int 0");
    EXPECT_EQ(readBytes("\\new.txt"), kAbc);
    EXPECT_EQ(readBytes("\\other.txt"), bytesOfText("other"));

    EXPECT_EQ(call("MoveFile", {u"\\x.txt", u"\\missing.txt"}), "int 0");
    EXPECT_FALSE(exists("\\x.txt"));

    std::filesystem::create_directory(at("\\dir"));
    writeBytes("\\dir\\inside.txt", kAbc);
    EXPECT_EQ(call("MoveFile", {u"\\moved", u"\\dir"}), "int 1");
    EXPECT_EQ(readBytes("\\moved\\inside.txt"), kAbc);
}

// The steps run in order on one root, and each result depends on the ones before. For example the
// first RemoveDirectory of \d fails only because \d\e still exists.
TEST_F(PathBuiltinTest, FoldersAreMadeAndRemoved) {
    struct Case {
        std::string_view builtin;
        std::u16string path;
        std::string result;
    };
    const Case steps[] = {
        {"CreateDirectory", u"\\d", "int 1"},
        {"CreateDirectory", u"\\d", "int 0"},      // exists already
        {"CreateDirectory", u"\\no\\d", "int 0"},  // no parent
        {"CreateDirectory", u"\\d\\e", "int 1"},
        {"RemoveDirectory", u"\\d", "int 0"},  // not empty
        {"RemoveDirectory", u"\\d\\e", "int 1"},
        {"RemoveDirectory", u"\\d", "int 1"},
        {"RemoveDirectory", u"\\d", "int 0"},  // gone
    };
    for (const Case& s : steps)
        EXPECT_EQ(call(s.builtin, {s.path}), s.result) << s.builtin;
    EXPECT_FALSE(exists("\\d"));
    writeBytes("\\f.txt", kAbc);
    // RemoveDirectory on a plain file fails and leaves the file in place.
    EXPECT_EQ(call("RemoveDirectory", {u"\\f.txt"}), "int 0");
    EXPECT_TRUE(exists("\\f.txt"));
}

// Only the first call on the writable file succeeds. A second call on the gone file, a read-only
// file and a folder each give 0 and leave what was there.
TEST_F(PathBuiltinTest, DeleteFileDeletesOnlyWritableFiles) {
    writeBytes("\\a.txt", kAbc);
    writeBytes("\\locked.txt", kAbc);
    makeReadOnly("\\locked.txt");
    std::filesystem::create_directory(at("\\dir"));
    EXPECT_EQ(call("DeleteFile", {u"\\a.txt"}), "int 1");
    EXPECT_FALSE(exists("\\a.txt"));
    EXPECT_EQ(call("DeleteFile", {u"\\a.txt"}), "int 0");
    EXPECT_EQ(call("DeleteFile", {u"\\locked.txt"}), "int 0");
    EXPECT_TRUE(exists("\\locked.txt"));
    EXPECT_EQ(call("DeleteFile", {u"\\dir"}), "int 0");
    EXPECT_TRUE(exists("\\dir"));
}

// The third argument of WriteFile is a creation code; by the table in WriteFileCreationCodes, 2
// makes the file or empties an existing one first.
TEST_F(PathBuiltinTest, WriteFileThenReadFile) {
    EXPECT_EQ(call("WriteFile", {u"\\a.txt", u"abc", 2}), "int 1");
    EXPECT_EQ(readBytes("\\a.txt"), kAbc);
    struct Case {
        std::int32_t count;
        std::string result;
    };
    // The ReadFile count is in bytes, not characters. 6 gives three characters, 100 stops at the 6
    // bytes the file has, and 1 gives the lone byte 0x61 as 'a'. A zero or negative count gives
    // the empty string.
    const Case reads[] = {
        {6, "string \"abc\""}, {4, "string \"ab\""}, {100, "string \"abc\""},
        {3, "string \"ab\""},  // the odd byte makes a character with a zero high byte
        {1, "string \"a\""},   {0, "string \"\""},   {-5, "string \"\""},
    };
    for (const Case& r : reads)
        EXPECT_EQ(call("ReadFile", {u"\\a.txt", r.count}), r.result) << "count " << r.count;

    // No truncation: the shorter text overwrites the first bytes only.
    EXPECT_EQ(call("WriteFile", {u"\\a.txt", u"x", 4}), "int 1");
    // Creation code 4 opens the file without emptying it, so "x" replaces only the first two bytes
    // and "bc" stays after it.
    EXPECT_EQ(readBytes("\\a.txt"), Bytes({0x78, 0x00, 0x62, 0x00, 0x63, 0x00}));
    EXPECT_EQ(call("ReadFile", {u"\\a.txt", 6}), "string \"xbc\"");
}

// Creation codes as the cases show them. 1 makes only a new file. 2 makes a file or empties one. 3
// opens only an existing file and writes over its start. 4 opens or makes a file without emptying
// it. 5 empties only an existing file. 0, 6 and -1 are refused, and the file is left as it was.
TEST_F(PathBuiltinTest, WriteFileCreationCodes) {
    struct Case {
        std::int32_t creation;
        bool existsBefore;
        std::string result;
        std::optional<Bytes> after;  // nullopt: no file afterwards
    };
    const Bytes old = {0x31, 0x00, 0x32, 0x00, 0x33, 0x00};
    const Bytes x = {0x78, 0x00};
    const Bytes xOverOld = {0x78, 0x00, 0x32, 0x00, 0x33, 0x00};
    const Case cases[] = {
        {1, false, "int 1", x},
        {1, true, "int -1", old},
        {2, false, "int 1", x},
        {2, true, "int 1", x},
        {3, false, "int -1", std::nullopt},
        {3, true, "int 1", xOverOld},
        {4, false, "int 1", x},
        {4, true, "int 1", xOverOld},
        {5, false, "int -1", std::nullopt},
        {5, true, "int 1", x},
        {0, true, "int -1", old},
        {6, false, "int -1", std::nullopt},
        {-1, true, "int -1", old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("creation " + std::to_string(c.creation) +
                     (c.existsBefore ? " on an existing file" : " on a missing file"));
        // Each case starts from a missing file. std::filesystem::remove returns false for a path
        // that is not there, so the first case can clear it too.
        std::filesystem::remove(at("\\w.txt"));
        if (c.existsBefore) writeBytes("\\w.txt", old);
        EXPECT_EQ(call("WriteFile", {u"\\w.txt", u"x", c.creation}), c.result);
        if (c.after)
            EXPECT_EQ(readBytes("\\w.txt"), *c.after);
        else
            EXPECT_FALSE(exists("\\w.txt"));
    }
}

TEST_F(PathBuiltinTest, WriteFileOddCases) {
    // Raw UTF-16LE, no mark: one 16-bit unit per character, surrogates as they are.
    EXPECT_EQ(call("WriteFile", {u"\\u.txt", u"\u00e9\u20ac\U0001F600", 2}), "int 1");
    // U+1F600 is the surrogate pair D83D DE00, stored low byte first. A count of 8 reads back all
    // four units, which give three characters.
    EXPECT_EQ(readBytes("\\u.txt"), Bytes({0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(call("ReadFile", {u"\\u.txt", 8}), "string \"\u00e9\u20ac\U0001F600\"");

    // A null text and an empty text both succeed and write nothing.
    EXPECT_EQ(call("WriteFile", {u"\\n.txt", NullText{}, 2}), "int 1");
    EXPECT_EQ(readBytes("\\n.txt"), Bytes{});
    EXPECT_EQ(call("WriteFile", {u"\\e.txt", u"", 2}), "int 1");
    EXPECT_EQ(readBytes("\\e.txt"), Bytes{});

    std::filesystem::create_directory(at("\\dir"));
    // Writing to a folder, to a read-only file, or to a null or empty path gives -1. Unlike the
    // builtins in NullPathsWriteOneDebugLineAndDoNothing, it writes no debug line.
    EXPECT_EQ(call("WriteFile", {u"\\dir", u"x", 4}), "int -1");
    writeBytes("\\locked.txt", kAbc);
    ASSERT_EQ(::chmod(at("\\locked.txt").c_str(), 0444), 0);
    EXPECT_EQ(call("WriteFile", {u"\\locked.txt", u"x", 4}), "int -1");
    EXPECT_EQ(readBytes("\\locked.txt"), kAbc);
    EXPECT_EQ(call("WriteFile", {NullText{}, u"x", 2}), "int -1");
    EXPECT_EQ(call("WriteFile", {u"", u"x", 2}), "int -1");
}

TEST_F(PathBuiltinTest, ReadFileOddCases) {
    // On failure ReadFile gives the int -1, not a string, so the applet gets a value of a
    // different type.
    EXPECT_EQ(call("ReadFile", {u"\\missing.txt", 10}), "int -1");
    std::filesystem::create_directory(at("\\dir"));
    EXPECT_EQ(call("ReadFile", {u"\\dir", 10}), "int -1");
    EXPECT_EQ(call("ReadFile", {NullText{}, 10}), "int -1");

    // A mark is delivered as the first character; the text ends at the first zero character.
    writeBytes("\\bom.txt", {0xFF, 0xFE, 0x61, 0x00});
    EXPECT_EQ(call("ReadFile", {u"\\bom.txt", 4}), "string \"\ufeffa\"");
    writeBytes("\\zero.txt", {0x61, 0x00, 0x00, 0x00, 0x62, 0x00});
    EXPECT_EQ(call("ReadFile", {u"\\zero.txt", 6}), "string \"a\"");
    writeBytes("\\empty.txt", {});
    EXPECT_EQ(call("ReadFile", {u"\\empty.txt", 10}), "string \"\"");

    // Reading needs no write permission.
    writeBytes("\\locked.txt", kAbc);
    ASSERT_EQ(::chmod(at("\\locked.txt").c_str(), 0444), 0);
    EXPECT_EQ(call("ReadFile", {u"\\locked.txt", 6}), "string \"abc\"");
}

// The file holds only 6 bytes, yet the run still ends out of memory. So the count asked for is
// measured against the 1024 * 1024 given to runCalls, whatever the file's size. The next call
// never runs, so \after is never made.
TEST_F(PathBuiltinTest, ReadFileCountBeyondTheValuePoolEndsTheApplet) {
    writeBytes("\\a.txt", kAbc);
    CallsRun run =
        runCalls({{"ReadFile", {u"\\a.txt", 64 * 1024 * 1024}}, {"CreateDirectory", {u"\\after"}}},
                 1024 * 1024);
    EXPECT_EQ(run.outcome, RunOutcome::OutOfMemory);
    EXPECT_EQ(run.host.fatalAlerts, std::vector<std::string>{"Running out memory"});
    EXPECT_EQ(run.results.at(1), "not reached");
    EXPECT_FALSE(exists("\\after"));
}

TEST_F(PathBuiltinTest, GetFileAttrCodes) {
    writeBytes("\\plain.txt", kAbc);
    writeBytes("\\locked.txt", kAbc);
    makeReadOnly("\\locked.txt");
    writeBytes("\\.hidden", kAbc);
    writeBytes("\\.both", kAbc);
    makeReadOnly("\\.both");
    std::filesystem::create_directory(at("\\dir"));
    std::filesystem::create_directory(at("\\.hiddendir"));
    std::filesystem::create_directory(at("\\lockeddir"));
    // Mode 0555 leaves the folder readable and searchable but not writable.
    ASSERT_EQ(::chmod(at("\\lockeddir").c_str(), 0555), 0);
    struct Case {
        std::u16string path;
        std::string result;
    };
    // By fileAttributeCode, 33, 34, 35, 18 and 17 are the words 0x21, 0x22, 0x23, 0x12 and 0x11
    // passed through, while 3 and 1 are the single-bit codes. A trailing separator is accepted
    // after a folder but refused after a file. "\dir\.." names the root, which is itself a folder.
    const Case cases[] = {
        {u"\\dir", "int 3"},          {u"\\dir\\", "int 3"},       {u"\\plain.txt", "int 1"},
        {u"\\missing", "int -1"},     {u"\\locked.txt", "int 33"}, {u"\\.hidden", "int 34"},
        {u"\\.both", "int 35"},       {u"\\.hiddendir", "int 18"}, {u"\\lockeddir", "int 17"},
        {u"\\dir\\.", "int 3"},       {u"\\dir\\..", "int 3"},     {u"", "int -1"},
        {u"\\plain.txt\\", "int -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call("GetFileAttr", {c.path}), c.result) << utf16ToUtf8(c.path);
}

// Unlike the builtins in NullPathsWriteOneDebugLineAndDoNothing, a null path here stops the applet
// with a runtime error. So the following CreateDirectory never runs.
TEST_F(PathBuiltinTest, GetFileAttrOfANullPathIsARuntimeError) {
    CallsRun run = runCalls({{"GetFileAttr", {NullText{}}}, {"CreateDirectory", {u"\\after"}}});
    EXPECT_EQ(run.outcome, RunOutcome::RuntimeError);
    EXPECT_EQ(run.host.errors, std::vector<std::string>{"function getfileattr: missing file path"});
    EXPECT_EQ(run.results.at(1), "not reached");
    EXPECT_FALSE(exists("\\after"));
}

// The same codes as WriteFile, but with nothing written. Codes 3 and 4 leave existing bytes in
// place, while 2 and 5 empty the file. 0 and 9 are refused.
TEST_F(PathBuiltinTest, CreateFileCreationCodes) {
    struct Case {
        std::int32_t creation;
        bool existsBefore;
        std::string result;
        std::optional<Bytes> after;
    };
    const Case cases[] = {
        {1, false, "int 1", Bytes{}},       {1, true, "int -1", kAbc},
        {2, false, "int 1", Bytes{}},       {2, true, "int 1", Bytes{}},
        {3, false, "int -1", std::nullopt}, {3, true, "int 1", kAbc},
        {4, false, "int 1", Bytes{}},       {4, true, "int 1", kAbc},
        {5, false, "int -1", std::nullopt}, {5, true, "int 1", Bytes{}},
        {0, false, "int -1", std::nullopt}, {9, true, "int -1", kAbc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("creation " + std::to_string(c.creation) +
                     (c.existsBefore ? " on an existing file" : " on a missing file"));
        std::filesystem::remove(at("\\c.txt"));
        if (c.existsBefore) writeBytes("\\c.txt", kAbc);
        EXPECT_EQ(call("CreateFile", {u"\\c.txt", c.creation}), c.result);
        if (c.after)
            EXPECT_EQ(readBytes("\\c.txt"), *c.after);
        else
            EXPECT_FALSE(exists("\\c.txt"));
    }
}

// A folder is refused even by codes 3 and 4, which open an existing file. A read-only file is
// refused by 2 and 5, which would empty it, and its bytes stay.
TEST_F(PathBuiltinTest, CreateFileRefusesFoldersAndReadOnlyFiles) {
    std::filesystem::create_directory(at("\\dir"));
    EXPECT_EQ(call("CreateFile", {u"\\dir", 3}), "int -1");
    EXPECT_EQ(call("CreateFile", {u"\\dir", 4}), "int -1");
    writeBytes("\\locked.txt", kAbc);
    makeReadOnly("\\locked.txt");
    EXPECT_EQ(call("CreateFile", {u"\\locked.txt", 2}), "int -1");
    EXPECT_EQ(call("CreateFile", {u"\\locked.txt", 5}), "int -1");
    EXPECT_EQ(readBytes("\\locked.txt"), kAbc);
}

TEST_F(PathBuiltinTest, GetFileSizeInBytes) {
    writeBytes("\\six.txt", kAbc);
    writeBytes("\\empty.txt", {});
    writeBytes("\\secret.txt", bytesOfText("12345"));
    // Mode 0000 takes away both read and write permission.
    ASSERT_EQ(::chmod(at("\\secret.txt").c_str(), 0000), 0);
    std::filesystem::create_directory(at("\\dir"));
    struct Case {
        std::u16string path;
        std::string result;
    };
    const Case cases[] = {
        {u"\\six.txt", "int 6"},      {u"\\empty.txt", "int 0"},
        {u"\\secret.txt", "int 5"},  // the size needs no access to the bytes
        {u"\\missing.txt", "int -1"}, {u"\\dir", "int -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call("GetFileSize", {c.path}), c.result);
}

// Each call runs in a run of its own. It must end normally with the result "none" and exactly one
// debug line. When both CopyFile paths are null, only the destination line appears, so the
// destination is checked first.
TEST_F(PathBuiltinTest, NullPathsWriteOneDebugLineAndDoNothing) {
    writeBytes("\\a.txt", kAbc);
    struct Case {
        Call call;
        std::string line;
    };
    const Case cases[] = {
        {{"CopyFile", {NullText{}, u"\\a.txt", 0}}, "CopyFile() NULL dest file name\n"},
        {{"CopyFile", {NullText{}, NullText{}, 0}}, "CopyFile() NULL dest file name\n"},
        {{"CopyFile", {u"\\b.txt", NullText{}, 0}}, "CopyFile() NULL src file name\n"},
        {{"MoveFile", {NullText{}, u"\\a.txt"}}, "MoveFile() NULL dest file name\n"},
        {{"MoveFile", {u"\\b.txt", NullText{}}}, "MoveFile() NULL src file name\n"},
        {{"CreateDirectory", {NullText{}}}, "CreateDirectory() NULL directory path\n"},
        {{"RemoveDirectory", {NullText{}}}, "RemoveDirectory() NULL directory path\n"},
        {{"DeleteFile", {NullText{}}}, "DeleteFile() NULL path\n"},
        {{"CreateFile", {NullText{}, 4}}, "CreateFile() NULL FileName\n"},
        {{"GetFileSize", {NullText{}}}, "GetFileSize() NULL FileName\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CallsRun run = runCalls({c.call});
        EXPECT_EQ(run.outcome, RunOutcome::Halted);
        EXPECT_TRUE(run.host.errors.empty());
        EXPECT_EQ(run.results.at(0), "none");
        EXPECT_EQ(run.host.debugLines, std::vector<std::string>{c.line});
    }
    EXPECT_EQ(readBytes("\\a.txt"), kAbc);
    EXPECT_FALSE(exists("\\b.txt"));
    // Only a.txt is left in the root, so none of the null calls made a file or folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_root),
                            std::filesystem::directory_iterator()),
              1);
}

// An empty path acts like a path that does not exist: the int builtins give -1 and the flag
// builtins give 0.
TEST_F(PathBuiltinTest, EmptyPathIsAPathThatDoesNotExist) {
    EXPECT_EQ(call("CreateFile", {u"", 4}), "int -1");
    EXPECT_EQ(call("GetFileSize", {u""}), "int -1");
    EXPECT_EQ(call("DeleteFile", {u""}), "int 0");
    EXPECT_EQ(call("CreateDirectory", {u""}), "int 0");
}

// A relative path is resolved against the process's working directory, not the device root. The
// test moves into m_root so the file lands where readBytes finds it, then moves back so later
// tests start from the old directory.
TEST_F(PathBuiltinTest, RelativePathsAreUsedAsTheyAre) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
    EXPECT_EQ(call("WriteFile", {u"sub.txt", u"abc", 2}), "int 1");
    std::filesystem::current_path(before);
    EXPECT_EQ(readBytes("\\sub.txt"), kAbc);
}

}  // namespace
}  // namespace zintra::test
