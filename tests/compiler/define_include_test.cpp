// define and include: values of each kind, include files in every encoding, nesting, errors in
// included files, and loading the main file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "compile_helper.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

// ZINTRA_SOURCE_DIR comes from the build, so the fixtures are found wherever the tests run.
const std::string kFixtures = std::string(ZINTRA_SOURCE_DIR) + "/tests/fixtures/compiler";

// Include paths are relative to the current folder, so these tests run inside the fixtures.
class IncludeFiles : public testing::Test {
  protected:
    void SetUp() override {
        // The current folder is process-wide, so it is saved here and restored in TearDown for the
        // tests that follow.
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(kFixtures);
    }
    void TearDown() override { std::filesystem::current_path(m_saved); }

    std::string compile(const std::string& source) {
        if (m_compiler.compileText(test::u16(source), "main.zn") != CompileStatus::Success)
            return m_compiler.errorText();
        // Starts at instruction 3, skipping Call, Pop and Halt, so included functions stay in the
        // result ahead of main.
        return test::joined(test::instructions(m_compiler), 3, 0);
    }
    std::u16string strings() const {
        const auto& s = m_compiler.tables().constants.strings();
        // The constant string table as one text, its terminating zeros included.
        return std::u16string(s.begin(), s.end());
    }

    Compiler m_compiler;
    std::filesystem::path m_saved;
};

TEST_F(IncludeFiles, Utf8WithAMarkGivesItsGlobalsFunctionsAndDefinesToTheIncluder) {
    // The included helper is compiled first, at address 5, so main's call reads Call 5; GREETING
    // becomes a string constant converted to int for the call.
    EXPECT_EQ(compile("include \"lib_utf8.zn\"\nmain() { shared = helper(GREETING); }"),
              "Link 1 | GetL 0 | CInt 1 | Add | SetRet | Jmp 21 | SetRet0 | UnLink | Ret 1 | "
              "Link 0 | CString 1 | ToInt | Call 5 | SetG 0 | Pop | SetRet0 | UnLink | Ret 0");
    // Entry 0 is the empty string, then "héllo" with its terminator: 7 code units in all.
    EXPECT_EQ(strings(), std::u16string(u"\0héllo\0", 7));
}

TEST_F(IncludeFiles, Utf16AndCodePageFilesAreReadLikeTheMainFile) {
    // Two includes may stand on one line; the UTF-16 and code page files both yield "café" as a
    // string constant.
    EXPECT_EQ(compile("include \"lib_utf16.zn\" include \"lib_cp1252.zn\"\n"
                      "main() { counter = LIMIT; puts(NAME); }"),
              "Link 0 | CInt 7 | SetG 0 | Pop | CString 1 | ToString | CallBI 0 | Pop | "
              "SetRet0 | UnLink | Ret 0");
    EXPECT_EQ(strings(), std::u16string(u"\0café\0", 6));
}

TEST_F(IncludeFiles, BackslashesInTheIncludePathAreMapped) {
    // The backslash in the include text is taken as a folder separator, so the file is found in
    // the fixtures' sub folder.
    EXPECT_EQ(compile("include \"sub\\\\lib_sub.zn\"\nmain() { fromSub = 1; }"),
              "Link 0 | CInt 1 | SetG 0 | Pop | SetRet0 | UnLink | Ret 0");
}

TEST_F(IncludeFiles, ThreeLevelsAreAllowed) {
    EXPECT_EQ(compile("include \"level1.zn\"\nmain() { third = second = first; }"),
              "Link 0 | GetG 2 | SetG 1 | SetG 0 | Pop | SetRet0 | UnLink | Ret 0");
}

TEST_F(IncludeFiles, AFileThatIncludesItselfStopsAtTheFourthLevel) {
    // self_include.zn includes itself; the fourth nesting level is refused and the error names the
    // included file, not main.zn.
    EXPECT_EQ(compile("include \"self_include.zn\"\nmain() {}"),
              "Error:(1) only 3 levels of includes allowed");
    EXPECT_EQ(m_compiler.error()->file, "self_include.zn");
}

TEST_F(IncludeFiles, AnErrorInAnIncludedFileNamesThatFileAndItsLine) {
    EXPECT_EQ(compile("\n\ninclude \"nested_error.zn\"\nmain() {}"),
              "Error:(3) , expected or missing DEFINE value");
    EXPECT_EQ(m_compiler.error()->file, "nested_error.zn");
}

TEST_F(IncludeFiles, AfterAnIncludeTheIncludersLinesAndNameCountAgain) {
    EXPECT_EQ(compile("include \"level3.zn\"\n\nmain() { nothing; }"),
              "Error:(3) undeclared identifier");
    EXPECT_EQ(m_compiler.error()->file, "main.zn");
}

TEST_F(IncludeFiles, AFolderCannotBeReadAsAnIncludeFile) {
    // sub is a folder in the fixtures, which reading as a file refuses.
    EXPECT_EQ(compile("include \"sub\"\nmain() {}"), "Error:(1) Unable to read include file 'sub'");
}

TEST(MainFile, IsReadAsUtf16WithoutItsMark) {
    Compiler compiler;
    ASSERT_EQ(compiler.compile(kFixtures + "/main_utf16.zn"), CompileStatus::Success)
        << compiler.errorText();
    const auto& s = compiler.tables().constants.strings();
    // The string table holds entry 0 then "ü€" with its terminator, 4 code units.
    EXPECT_EQ(std::u16string(s.begin(), s.end()), std::u16string(u"\0ü€\0", 4));
}

TEST(MainFile, CodePageTextEndsAtItsFirstZeroByte) {
    Compiler compiler;
    ASSERT_EQ(compiler.compile(kFixtures + "/main_nul.zn"), CompileStatus::Success)
        << compiler.errorText();
    const auto& s = compiler.tables().constants.strings();
    // Everything after the first zero byte is ignored, so only "é" reaches the string table.
    EXPECT_EQ(std::u16string(s.begin(), s.end()), std::u16string(u"\0é\0", 3));
}

TEST(MainFile, ThatCannotBeLoadedGivesTheLoadersMessage) {
    Compiler compiler;
    EXPECT_EQ(compiler.compile(kFixtures + "/missing.zn"), CompileStatus::LoadFailed);
    EXPECT_EQ(compiler.loadMessage(), "Unable to open file");
    // A load failure is no compile error, so failed() stays false.
    EXPECT_FALSE(compiler.failed());
    // A folder opens but cannot be read, giving the second message.
    EXPECT_EQ(compiler.compile(kFixtures + "/sub"), CompileStatus::LoadFailed);
    EXPECT_EQ(compiler.loadMessage(), "Unable to read file");
}

// Files that are no regular file, or far too large to be a source: each is refused at once,
// without waiting for a writer and without reading more than the bound.
class SourcesThatAreNotFiles : public test::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
        // A link to /dev/urandom, an endless source, must be refused even though it is reached
        // through a regular-looking name.
        std::filesystem::create_symlink("/dev/urandom", m_dir / "random");
        makeSparse("huge", kMaxSourceBytes + 1);
        makeSparse("largest", kMaxSourceBytes);
    }
    void makeSparse(const char* name, std::size_t bytes) {
        // resize_file makes the file that size without writing its bytes, so the bound can be
        // tested without filling the disk.
        std::filesystem::resize_file(write(name, ""), bytes);
    }
    std::string path(const char* name) const {
        return name[0] == '/' ? name : (m_dir / name).string();
    }
};

TEST_F(SourcesThatAreNotFiles, AreRefusedAsMainFile) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"/dev/zero", "Unable to open file"},
                 {"fifo", "Unable to open file"},
                 {"random", "Unable to open file"},
                 {"huge", "Source file too large (more than 8 MiB)"}};
    for (const auto& c : cases) {
        Compiler compiler;
        // A new compiler for each case, so no message is left over from an earlier one.
        EXPECT_EQ(compiler.compile(path(c.name)), CompileStatus::LoadFailed) << c.name;
        EXPECT_EQ(compiler.loadMessage(), c.message) << c.name;
    }
    // The bound itself is allowed: all zero bytes, an empty text without main.
    Compiler compiler;
    // The file exactly at the bound is all zero bytes; code page text ends at its first zero byte,
    // so the text is empty and fails only for lacking main.
    EXPECT_EQ(compiler.compile(path("largest")), CompileStatus::CompileFailed);
    EXPECT_EQ(compiler.errorText(), "Error:(-1) file contains no 'main' function");
}

TEST_F(SourcesThatAreNotFiles, AreRefusedAsIncludeFile) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"/dev/zero", "Unable to load include file '/dev/zero'"},
                 {"fifo", "Unable to load include file 'fifo'"},
                 {"random", "Unable to load include file 'random'"},
                 {"huge", "Include file 'huge' too large (more than 8 MiB)"}};
    const std::filesystem::path saved = std::filesystem::current_path();
    // Include paths are looked up relative to the current folder, here the scratch folder; EXPECT
    // is used in the loop so it always reaches the restore below.
    std::filesystem::current_path(m_dir);
    for (const auto& c : cases) {
        Compiler compiler;
        const std::string source = "\n\ninclude \"" + std::string(c.name) + "\"\nmain() {}\n";
        EXPECT_EQ(compiler.compileText(test::u16(source), "main.zn"), CompileStatus::CompileFailed);
        EXPECT_EQ(compiler.errorText(), "Error:(3) " + std::string(c.message));
    }
    std::filesystem::current_path(saved);
}

struct DefineCase {
    const char* source;  // defines, then main's body uses them
    const char* code;    // main's body
};

class DefineValues : public testing::TestWithParam<DefineCase> {};

TEST_P(DefineValues, TurnTheNameIntoTheSameKindOfLiteral) {
    Compiler compiler;
    // The case source leaves main's body open; the closing brace is added here.
    const std::string source = std::string(GetParam().source) + "}";
    ASSERT_EQ(compiler.compileText(test::u16(source), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
    // Skips Call, Pop, Halt and Link 0 and drops SetRet0, UnLink and Ret 0, leaving only main's
    // body.
    EXPECT_EQ(test::joined(test::instructions(compiler), 4, 3), GetParam().code);
}

// Each use of S adds its own copy of "str": "" takes unit 0, the first "str" with its terminator
// units 1..4, so the second starts at 5; a name already declared as a global, as X or K, still
// reads that global.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefineValues,
    testing::Values(DefineCase{"define N -3\nmain() { N;", "CInt -3 | Pop"},
                    DefineCase{"define N -0x10\nmain() { N;", "CInt -16 | Pop"},
                    DefineCase{"define M -abc\nmain() { M;", "CInt 0 | Pop"},
                    DefineCase{"define E 1e5\nmain() { E;", "CInt 1 | Pop"},
                    DefineCase{"define P 2.5\nmain() { P;", "CFloat 1 | Pop"},
                    DefineCase{"define S \"str\"\nmain() { S; S;",
                               "CString 1 | Pop | CString 5 | Pop"},
                    DefineCase{"define C 'c'\nmain() { C;", "CChar 99 | Pop"},
                    DefineCase{"define A 5 define B A\nmain() { B;", "CInt 5 | Pop"},
                    DefineCase{"define SIZE 3\nint a[SIZE];\nmain() { a[SIZE - 1];",
                               "CInt 3 | CInt 1 | Sub | Array | GetG 0 | Pop"},
                    DefineCase{"int foo, X; define X foo\nmain() { X;", "GetG 1 | Pop"},
                    DefineCase{"int K; define K ;\nmain() { K;", "GetG 0 | Pop"}));

TEST(Defines, TheHundredAndFirstIsRefused) {
    std::string source;
    for (int i = 0; i < 100; ++i)
        source += "define D" + std::to_string(i) + " 1\n";
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(test::u16(source + "main() {}"), "t.zn"),
              CompileStatus::Success);
    ASSERT_EQ(compiler.compileText(test::u16(source + "define D100 1\nmain() {}"), "t.zn"),
              CompileStatus::CompileFailed);
    EXPECT_EQ(compiler.errorText(), "Error:(101) too many defines: at most 100 in one compile");
}

TEST(Defines, AValueLongerThan255CharactersIsRefused) {
    Compiler compiler;
    // 253 characters plus the two quotes make 255, the most allowed; 254 make 256 and are refused.
    const std::string fits = "define S \"" + std::string(253, 's') + "\"\nmain() {}";
    EXPECT_EQ(compiler.compileText(test::u16(fits), "t.zn"), CompileStatus::Success);
    const std::string tooLong = "define S \"" + std::string(254, 's') + "\"\nmain() {}";
    ASSERT_EQ(compiler.compileText(test::u16(tooLong), "t.zn"), CompileStatus::CompileFailed);
    EXPECT_EQ(compiler.errorText(), "Error:(1) define value too long: at most 255 characters");
}

// A relative include is looked for beside the including file, then in the current folder; a
// path with a leading '\' goes under the device root.
class IncludeSearch : public test::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        // proj/lib holds the includes found beside their includer and root/inc the one under the
        // device root.
        std::filesystem::create_directories(m_dir / "proj" / "lib");
        std::filesystem::create_directories(m_dir / "root" / "inc");
    }
    void TearDown() override {
        std::filesystem::current_path(m_saved);
        // ZINTRA_ROOT is process-wide, so it is unset for the tests that follow.
        unsetenv("ZINTRA_ROOT");
    }
    std::filesystem::path m_saved;
};

TEST_F(IncludeSearch, LooksBesideTheIncluderFirstThenInTheCurrentFolder) {
    write("proj/main.zn", "include \"lib/a.zn\"\ninclude \"shared.zn\"\nmain() { fromB; }\n");
    write("proj/lib/a.zn", "include \"b.zn\"\nint fromA;\n");
    write("proj/lib/b.zn", "int fromB;\n");
    write("b.zn", "int wrongB;\n");       // in the current folder: the one beside a.zn wins
    write("shared.zn", "int shared;\n");  // only in the current folder
    Compiler compiler;
    ASSERT_EQ(compiler.compile((m_dir / "proj/main.zn").string()), CompileStatus::Success)
        << compiler.errorText();
    // b.zn is included at the top of a.zn, before fromA is declared, so fromB comes first; the
    // b.zn in the current folder is never read, or wrongB would appear.
    const auto& globals = compiler.tables().symbols.globals();
    ASSERT_EQ(globals.size(), 3u);
    EXPECT_EQ(globals[0].name, u"fromB");
    EXPECT_EQ(globals[1].name, u"fromA");
    EXPECT_EQ(globals[2].name, u"shared");
}

TEST_F(IncludeSearch, AnErrorNamesTheIncludeFileFoundBesideItsIncluder) {
    write("proj/main.zn", "include \"lib/a.zn\"\nmain() {}\n");
    write("proj/lib/a.zn", "int a b;\n");
    Compiler compiler;
    ASSERT_EQ(compiler.compile((m_dir / "proj/main.zn").string()), CompileStatus::CompileFailed);
    // The error names the full path where a.zn was found, beside main.zn.
    EXPECT_EQ(compiler.error()->file, (m_dir / "proj/lib/a.zn").string());
    EXPECT_EQ(compiler.errorText(), "Error:(1) , expected or missing DEFINE value");
}

TEST_F(IncludeSearch, ALeadingBackslashGoesUnderTheDeviceRoot) {
    setenv("ZINTRA_ROOT", (m_dir / "root").c_str(), 1);
    write("root/inc/c.zn", "int fromRoot;\n");
    write("proj/inc/c.zn", "int besideMain;\n");
    // The include text starts with a backslash, so c.zn is taken from ZINTRA_ROOT/inc and the copy
    // in proj/inc beside main.zn is ignored.
    write("proj/main.zn", "include \"\\\\inc\\\\c.zn\"\nmain() {}\n");
    Compiler compiler;
    ASSERT_EQ(compiler.compile((m_dir / "proj/main.zn").string()), CompileStatus::Success)
        << compiler.errorText();
    ASSERT_EQ(compiler.tables().symbols.globals().size(), 1u);
    EXPECT_EQ(compiler.tables().symbols.globals()[0].name, u"fromRoot");
}

}  // namespace
}  // namespace zintra
