// zncomp's command line: what each command prints and its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/applet_writer.h"
#include "compiler_ui/command_line.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

// What one run of the command line gives back: the exit code and everything written to standard
// output and standard error.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the command line in-process with string streams, so each test sees exactly what zncomp
// prints without starting a process. args holds the arguments only, without a program name.
Outcome zncomp(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

using CommandLine = test::ScratchFolderTest;

TEST_F(CommandLine, CheckWritesNothingAndSucceeds) {
    const std::string source = write("ok.zn", "main() { puts(\"hi\"); }\n");
    const Outcome run = zncomp({"--check", source});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out + run.err, "");
    // --check only compiles, so no applet appears beside the source.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "ok.app"));
}

// znrun is found beside the running program (both live in the build's bin/); without a display
// it runs in console mode, so nothing waits for a user.
TEST_F(CommandLine, RunBuildsStartsTheRuntimeAndPassesOnItsExitCode) {
    // Removing all three leaves the runtime it starts with no display to connect to.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    const struct {
        const char* file;
        const char* text;
        int code;
    } cases[] = {{"fine.zn", "main() { puts(\"ran\"); }\n", 0},
                 {"broken.zn", "main() { puts(\"a\" - 1); }\n", 2}};
    for (const auto& c : cases) {
        const std::string source = write(c.file, c.text);
        const Outcome run = zncomp({"--run", source});
        // broken.zn still compiles, since its applet exists afterwards. The 2 is the runtime's
        // exit code, which zncomp returns as its own.
        EXPECT_EQ(run.code, c.code) << c.file << run.err;
        EXPECT_TRUE(std::filesystem::exists(appletPathFor(source))) << c.file;
    }
    // Restores the offscreen platform, so later tests in this process get Qt's offscreen platform
    // again.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

TEST_F(CommandLine, ACompileErrorNamesFileAndLine) {
    const std::string source = write("bad.zn", "main() {\n\n  x = 1;\n}\n");
    const Outcome run = zncomp({"--check", source});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, source +
                           ":3: Error:(3) undeclared identifier\n  x = 1;\n  ^\n"
                           "note: 'x' is no variable, no function defined above it and no "
                           "built-in\n");
}

TEST_F(CommandLine, AMissingMainHasNoLine) {
    const std::string source = write("nomain.zn", "int x;\n");
    const Outcome run = zncomp({"--check", source});
    EXPECT_EQ(run.code, 1);
    // With line -1 the path gets no ":line" after it and no source excerpt.
    EXPECT_EQ(run.err, source + ": Error:(-1) file contains no 'main' function\n");
}

TEST_F(CommandLine, AnErrorInAnIncludedFileNamesThatFile) {
    const std::string lib = write("lib.zn", "int a;\nint b c;\n");
    const std::string source = write("main.zn", "include \"" + lib + "\"\nmain() {}\n");
    const Outcome run = zncomp({"--check", source});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, lib +
                           ":2: Error:(2) , expected or missing DEFINE value\nint b c;\n"
                           "      ^\n");
}

TEST_F(CommandLine, ASourceThatCannotBeLoadedGivesTheLoadersMessage) {
    const std::string missing = (m_dir / "missing.zn").string();
    const Outcome run = zncomp({"--check", missing});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, missing + ": Unable to open file\n");
}

TEST_F(CommandLine, BuildWritesTheAppletUnderItsDefaultOrGivenName) {
    const std::string source = write("prog.zn", "main() {}\n");
    EXPECT_EQ(zncomp({"--build", source}).code, 0);
    // Without -o, the applet is written beside the source as prog.app.
    EXPECT_EQ(std::filesystem::file_size(m_dir / "prog.app"), 57u);
    const std::string other = (m_dir / "other.app").string();
    EXPECT_EQ(zncomp({"--build", source, "-o", other}).code, 0);
    EXPECT_EQ(std::filesystem::file_size(other), 57u);
    // The folder "no" does not exist, so the applet cannot be created, and the message names the
    // output path.
    const Outcome unwritable = zncomp({"--build", source, "-o", (m_dir / "no/such.app").string()});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_EQ(unwritable.err, (m_dir / "no/such.app").string() + ": cannot write the applet\n");
}

TEST_F(CommandLine, BuildNeverWritesOverTheSourceOrWhatIsNoRegularFile) {
    const std::string text = "main() {}\n";
    const std::string source = write("same.zn", text);
    // Its default applet path, prog.app, is the file itself, so a plain --build would overwrite
    // its own source.
    const std::string applet = write("prog.app", text);  // a source named like an applet
    const std::string link = (m_dir / "link.app").string();
    // The link points at the source, so writing through it would replace the source; the link
    // itself must be refused.
    std::filesystem::create_symlink(source, link);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--build", source, "-o", source},
         source + ": is the source file; the applet is not written over it\n"},
        {{"--build", applet}, applet + ": is the source file; the applet is not written over it\n"},
        {{"--build", source, "-o", link},
         link + ": not a regular file; the applet is not written over it\n"},
        {{"--build", source, "-o", "/dev/null"},
         "/dev/null: not a regular file; the applet is not written over it\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = zncomp(c.args);
        EXPECT_EQ(run.code, 1) << c.args.back();
        EXPECT_EQ(run.err, c.err);
    }
    // Every refused build must leave both sources byte for byte as written, and the link still a
    // link.
    for (const std::string& path : {source, applet}) {
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << path;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(CommandLine, DisasmListsABuiltApplet) {
    const std::string source = write(
        "d.zn", "# a comment to make the source longer than a header\nmain() { return 7; }\n");
    ASSERT_EQ(zncomp({"--build", source}).code, 0);
    const Outcome run = zncomp({"--disasm", (m_dir / "d.app").string()});
    EXPECT_EQ(run.code, 0);
    // The listing shows offsets as five digits after two spaces, and must hold main's three
    // instructions in this order.
    EXPECT_NE(run.out.find("  00005  Link 0\n  00007  CInt 7\n  00012  SetRet\n"),
              std::string::npos)
        << run.out;
    // Refused for its content: the comment makes the source longer than a header, so the refusal
    // does not rest on its size.
    const Outcome notApplet = zncomp({"--disasm", source});
    EXPECT_EQ(notApplet.code, 1);
    EXPECT_EQ(notApplet.err, source + ": Unknown File Format\n");
}

TEST_F(CommandLine, AnUnknownCodePageStopsBeforeCompiling) {
    const std::string source = write("ok.zn", "main() {}\n");
    setenv("ZINTRA_CODEPAGE", "CP-NONE", 1);
    const Outcome bad = zncomp({"--check", source});
    setenv("ZINTRA_CODEPAGE", "UTF-8", 1);
    const Outcome utf8 = zncomp({"--check", source});
    // Unsetting the variable leaves the environment as the other tests expect it.
    unsetenv("ZINTRA_CODEPAGE");
    EXPECT_EQ(bad.code, 1);
    // rfind(prefix, 0) == 0 is a starts-with test, since the message may go on after the variable
    // and its value.
    EXPECT_EQ(bad.err.rfind("zncomp: ZINTRA_CODEPAGE=CP-NONE: not a code page iconv knows", 0), 0u)
        << bad.err;
    EXPECT_EQ(utf8.code, 0) << utf8.err;
}

TEST_F(CommandLine, HelpVersionAndWrongCommandsAnswerWithUsageOrVersion) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* out;  // the start of standard output; "" for none
        const char* err;  // the start of standard error; "" for none
    } cases[] = {
        {{}, 0, "usage: zncomp", ""},
        {{"--help"}, 0, "usage: zncomp", ""},
        {{"-h"}, 0, "usage: zncomp", ""},
        {{"--version"}, 0, "zncomp 0.", ""},
        {{"--build"}, 2, "", "usage: zncomp"},
        {{"--bogus", "x.zn"}, 2, "", "usage: zncomp"},
        {{"--help", "extra"}, 2, "", "usage: zncomp"},
    };
    for (const auto& c : cases) {
        const Outcome run = zncomp(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.code, c.code) << name;
        // rfind(prefix, 0) == 0 is a starts-with test. An empty prefix matches any text, which is
        // why the two checks below demand an empty stream for "".
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << name << ": " << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << name << ": " << run.err;
        if (*c.out == 0) {
            EXPECT_EQ(run.out, "") << name;
        }
        if (*c.err == 0) {
            EXPECT_EQ(run.err, "") << name;
        }
    }
}

TEST_F(CommandLine, DisasmRefusesWhatIsNoRegularFile) {
    std::filesystem::create_directories(m_dir / "folder");
    // Opening a named pipe for reading blocks until a writer appears, so it must be refused as not
    // a regular file before any read.
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    const std::string folder = (m_dir / "folder").string();
    const std::string fifo = (m_dir / "fifo").string();
    const std::string missing = (m_dir / "missing.app").string();
    const std::string huge = write("huge.app", "");
    // One byte past a 40-byte header and four sections of 64 MiB: 40 + 4 * 67108864 + 1 =
    // 268435497 bytes.
    std::filesystem::resize_file(huge, 40 + 4 * (std::uintmax_t{64} << 20) + 1);
    const struct {
        std::string path;
        std::string err;
    } cases[] = {{folder, folder + ": not a regular file\n"},
                 {fifo, fifo + ": not a regular file\n"},
                 {"/dev/zero", "/dev/zero: not a regular file\n"},
                 {missing, missing + ": cannot open the file\n"},
                 {huge, huge + ": too large to be an applet\n"}};
    for (const auto& c : cases) {
        const Outcome run = zncomp({"--disasm", c.path});
        EXPECT_EQ(run.code, 1) << c.path;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// A bare header that declares every section at its largest: the listing covers the bytes the
// file has and only counts the rest.
TEST_F(CommandLine, DisasmOfAHeaderDeclaringHugeSectionsListsOnlyWhatTheFileHolds) {
    std::string header(40, '\0');
    // Stores value little-endian at byte offset at, one byte per turn of the loop.
    const auto put = [&header](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(0, 1975);
    // The four 32-bit fields at offsets 20 to 32 each declare 64 MiB, 4 * 67108864 = 268435456
    // bytes in all.
    for (std::size_t at : {20, 24, 28, 32})
        put(at, 64u << 20);
    header += std::string("\x2C", 1);  // one instruction of code
    const Outcome run = zncomp({"--disasm", write("bare.app", header)});
    EXPECT_EQ(run.code, 0) << run.err;
    // The 268435456 declared bytes minus the one byte of code present gives 268435455.
    EXPECT_NE(run.out.find("the file ends 268435455 bytes early"), std::string::npos) << run.out;
    // A listing of every declared byte would be far longer, so staying under 2000 characters shows
    // the rest is only counted.
    EXPECT_LT(run.out.size(), 2000u);
}

}  // namespace
}  // namespace zintra
