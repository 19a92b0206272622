// The applet file: header, sections in file order, global records, output names, and the
// disassembler's listing of a built applet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "compile_helper.h"
#include "compiler/applet_writer.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

// Reads the whole file as raw bytes; a missing file gives an empty vector, which lets the byte
// comparisons below fail instead of throwing.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using AppletFiles = test::ScratchFolderTest;

TEST_F(AppletFiles, HeaderAndSectionsAreLaidOutInFileOrder) {
    const std::string source =
        write("prog.zn", "int a[10]; string s;\nmain() { s = \"hi\"; a[1] = 2.5; }\n");
    Compiler compiler;
    // Taken before the build so the header's build time can be checked against the local year at
    // build time.
    const SystemTime before = currentLocalTime();
    ASSERT_EQ(compiler.build(source, (m_dir / "prog.app").string()), CompileStatus::Success);
    const std::vector<std::uint8_t> file = readBytes(m_dir / "prog.app");
    // The expected size is the sum of the sections: the 40-byte header, 32 bytes of code, 8 of
    // floats, 8 of strings and two 76-byte global records (a and s) making 152.
    ASSERT_EQ(file.size(), 40u + 32 + 8 + 8 + 152);

    const AppletHeader h =
        decodeHeader(std::span<const std::uint8_t, kHeaderSize>(file.data(), 40));
    EXPECT_EQ(h.magic, 1975);
    EXPECT_EQ(h.codeSize, 32u);
    EXPECT_EQ(h.floatTableSize, 8u);
    EXPECT_EQ(h.globalRecordSize, 152u);
    EXPECT_EQ(h.stringTableSize, 8u);
    // a[10] takes cells 0..9 and s takes cell 10, so 11 cells in all.
    EXPECT_EQ(h.globalCellCount, 11u);
    EXPECT_EQ(h.buildTime.year, before.year);
    EXPECT_GE(h.buildTime.month, 1);

    // code, then floats (0.0 and 2.5), then strings ("" and "hi"), then the records
    EXPECT_EQ(file[40], 0x27);
    // The code ends at 40 + 32 = 72, so bytes 72..79 are the float table and 80..87 the string
    // table, ending at 88 where the records start.
    EXPECT_EQ(
        std::vector<std::uint8_t>(file.begin() + 72, file.begin() + 88),
        (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 'h', 0, 'i', 0, 0, 0}));
    const GlobalRecord a =
        decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize>(&file[88], 76));
    // The second record starts one record size after the first: 88 + 76 = 164.
    const GlobalRecord s =
        decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize>(&file[164], 76));
    EXPECT_EQ(a.name, u"a");
    // a is declared int and s string, which the record stores as types 0 and 3; a non-array like s
    // has size 0.
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.size, 10);
    EXPECT_EQ(a.firstCell, 0);
    EXPECT_EQ(s.name, u"s");
    EXPECT_EQ(s.type, 3);
    EXPECT_EQ(s.size, 0);
    EXPECT_EQ(s.firstCell, 10);
    EXPECT_EQ(file[88 + 2], 0);  // the rest of the name field is zero
}

TEST_F(AppletFiles, AProgramWithoutGlobalsEndsWithTheStringTable) {
    const std::string source = write("empty.zn", "main() {}");
    Compiler compiler;
    ASSERT_EQ(compiler.build(source, (m_dir / "empty.app").string()), CompileStatus::Success);
    const std::vector<std::uint8_t> file = readBytes(m_dir / "empty.app");
    // 40 header + 11 code bytes + 4 + 2 for the float and string tables, which keep their entry 0
    // even when the program has no constants; no record section follows, so the last byte belongs
    // to the string table.
    ASSERT_EQ(file.size(), 40u + 11 + 4 + 2);
    EXPECT_EQ(file.back(), 0);
}

TEST_F(AppletFiles, AFailedBuildLeavesThePreviousAppletUntouched) {
    const std::string good = write("p.zn", "main() {}");
    const std::string out = (m_dir / "p.app").string();
    Compiler compiler;
    ASSERT_EQ(compiler.build(good, out), CompileStatus::Success);
    const std::vector<std::uint8_t> first = readBytes(out);
    const std::string bad = write("bad.zn", "main() { x; }");
    // The bad source fails to compile before anything is written, so the earlier applet must still
    // be byte for byte the same.
    EXPECT_EQ(compiler.build(bad, out), CompileStatus::CompileFailed);
    EXPECT_EQ(readBytes(out), first);
    // A target in a folder that does not exist fails at the write, after a successful compile.
    EXPECT_EQ(compiler.build(good, (m_dir / "no such folder" / "p.app").string()),
              CompileStatus::WriteFailed);
}

TEST_F(AppletFiles, TheListingShowsHeaderCodeFloatsStringsAndGlobals) {
    const std::string source = write("l.zn", "int g;\nmain() { g = 1.5; puts(\"x\\n\"); }\n");
    Compiler compiler;
    ASSERT_EQ(compiler.build(source, (m_dir / "l.app").string()), CompileStatus::Success);
    std::string problem;
    const AppletImage image = readAppletImage(readBytes(m_dir / "l.app"), problem);
    ASSERT_EQ(problem, "");
    std::string listing = listApplet(image);
    // The build time line changes on every build, so it is cut from the listing before the exact
    // comparison.
    const std::size_t stamp = listing.find("  build time");
    ASSERT_NE(stamp, std::string::npos);
    // Erases from the two spaces of the line up to and including its newline.
    listing.erase(stamp, listing.find('\n', stamp) + 1 - stamp);
    // Code size 25 matches the last instruction, Ret 0 at 23, taking two bytes; one global gives a
    // single 76-byte record.
    EXPECT_EQ(listing,
              "header\n"
              "  magic              1975\n"
              "  code size          25\n"
              "  float table size   8\n"
              "  global record size 76\n"
              "  string table size  8\n"
              "  global cell count  1\n"
              "code\n"
              "  00000  Call 5\n"
              "  00003  Pop\n"
              "  00004  Halt\n"
              "  00005  Link 0\n"
              "  00007  CFloat 1  ; 1.5\n"
              "  00010  SetG 0\n"
              "  00013  Pop\n"
              "  00014  CString 1  ; \"x\\n\"\n"
              "  00017  ToString\n"
              "  00018  CallBI 0\n"
              "  00020  Pop\n"
              "  00021  SetRet0\n"
              "  00022  UnLink\n"
              "  00023  Ret 0\n"
              "floats\n"
              "  0  0\n"
              "  1  1.5\n"
              "strings\n"
              "  0  \"\"\n"
              "  1  \"x\\n\"\n"
              "globals\n"
              "  g  int  size 0  first cell 0\n");
}

TEST(AppletImages, ShortForeignAndCutFilesAreRecognised) {
    std::string problem;
    // 39 bytes are one short of the header, so the length check fails before any field is read.
    readAppletImage(std::vector<std::uint8_t>(39, 0), problem);
    EXPECT_EQ(problem, "not an applet: shorter than its 40-byte header");
    std::vector<std::uint8_t> file(40, 0);
    // A full-size header of zeros has the wrong magic, so the file is not taken as an applet.
    readAppletImage(file, problem);
    EXPECT_EQ(problem, "Unknown File Format");
    writeU32LE(&file[0], 1975);
    writeU32LE(&file[20], 4);  // four bytes of code, of which the file holds one
    file.push_back(0x2C);
    // The header declares 4 code bytes but only one follows; the image keeps the byte it has and
    // records 4 - 1 = 3 as missing, with no problem reported.
    const AppletImage image = readAppletImage(file, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(image.missingBytes, 3u);
    EXPECT_EQ(image.code, (std::vector<std::uint8_t>{0x2C}));
}

TEST(Disassembly, ShowsBytesThatAreNoOpcodeAndOperandsCutOff) {
    // 0x32 is no opcode, and the next byte is CInt, followed by only two bytes, fewer than its
    // operand takes.
    const std::vector<std::uint8_t> code = {0x32, 0x00, 0x00, 0x00};
    std::vector<std::string> shown;
    for (const Instruction& in : decodeInstructions(code))
        shown.push_back(formatInstruction(in));
    EXPECT_EQ(shown, (std::vector<std::string>{"?? 0x32",
                                               "CInt <operand cut off by the end of the code>"}));
}

// Every name in the folder: a failed or refused write leaves no temporary file behind.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorted so that the comparisons do not depend on the order the directory iterator returns.
    std::sort(names.begin(), names.end());
    return names;
}

using AppletWriter = test::ScratchFolderTest;

TEST_F(AppletWriter, ReplacesARegularFileOnlyWithACompleteApplet) {
    const std::string good = (m_dir / "good.app").string();
    const std::vector<std::uint8_t> applet = {1, 2, 3};
    ASSERT_EQ(writeAppletFile(good, applet), AppletWrite::Written);
    // A second write over an existing regular file replaces it, and the folder afterwards holds
    // only the target, with no temporary file left.
    ASSERT_EQ(writeAppletFile(good, std::vector<std::uint8_t>{9}), AppletWrite::Written);
    EXPECT_EQ(readBytes(good), std::vector<std::uint8_t>{9});
    EXPECT_EQ(namesIn(m_dir), std::vector<std::string>{"good.app"});
    // With umask 022 the replaced file must end up 0644; the old mask is put back right after the
    // write so later tests run with the process's own mask.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(writeAppletFile(good, applet), AppletWrite::Written);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(good).permissions(), std::filesystem::perms(0644));
}

// What is not a regular file stays as it was, and so does what a link points at.
TEST_F(AppletWriter, RefusesATargetThatIsNoRegularFile) {
    const std::string victim = write("victim.txt", "precious");
    std::filesystem::create_symlink(victim, m_dir / "link.app");
    std::filesystem::create_directories(m_dir / "folder.app");
    ASSERT_EQ(::mkfifo((m_dir / "fifo.app").c_str(), 0600), 0);
    const std::vector<std::uint8_t> applet = {1, 2, 3};
    // Each of a symlink, a directory and a FIFO is refused before anything is written.
    for (const char* name : {"link.app", "folder.app", "fifo.app"})
        EXPECT_EQ(writeAppletFile((m_dir / name).string(), applet), AppletWrite::NotRegularFile)
            << name;
    // A character device is refused too, and the checks below show that each target is still of
    // its own kind and that the file behind the link still holds its 8 bytes.
    EXPECT_EQ(writeAppletFile("/dev/full", applet), AppletWrite::NotRegularFile);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.app"));
    EXPECT_TRUE(std::filesystem::is_fifo(m_dir / "fifo.app"));
    EXPECT_EQ(readBytes(victim),
              std::vector<std::uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(namesIn(m_dir),
              (std::vector<std::string>{"fifo.app", "folder.app", "link.app", "victim.txt"}));
}

// The old predictable temporary name, made a link to another file, does not redirect the write.
TEST_F(AppletWriter, DoesNotWriteThroughALinkAtTheOldTemporaryName) {
    const std::string victim = write("victim.txt", "precious");
    // A symlink at x.app.part points at the victim; the write must still succeed and leave the
    // victim at its 8 bytes.
    std::filesystem::create_symlink(victim, m_dir / "x.app.part");
    const std::string target = (m_dir / "x.app").string();
    ASSERT_EQ(writeAppletFile(target, std::vector<std::uint8_t>{1, 2}), AppletWrite::Written);
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(std::filesystem::file_size(victim), 8u);
}

TEST_F(AppletWriter, RefusesTheSourceFileUnderAnyName) {
    const std::string source = write("same.zn", "main() {}\n");
    // A hard link gives the same file a second name, so both names must be recognised as the
    // source passed as third argument.
    std::filesystem::create_hard_link(source, m_dir / "other.app");
    for (const std::string& target : {source, (m_dir / "other.app").string()}) {
        EXPECT_EQ(writeAppletFile(target, std::vector<std::uint8_t>{1}, source),
                  AppletWrite::SourceFile)
            << target;
    }
    // Still the 10 bytes of "main() {}\n": neither name was written.
    EXPECT_EQ(std::filesystem::file_size(source), 10u);
}

// A full disk, made by a file-size limit in a child process: the write fails, the old applet and
// the folder stay exactly as they were.
TEST_F(AppletWriter, AFullDiskLeavesTheOldAppletAndNoTemporaryFile) {
    const std::string target = (m_dir / "old.app").string();
    ASSERT_EQ(writeAppletFile(target, std::vector<std::uint8_t>{7}), AppletWrite::Written);
    // The file-size limit is set only in a forked child so that the test process itself keeps
    // writing normally.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGXFSZ is ignored so that going past the 100-byte limit makes the write fail with an error
    // instead of killing the child; the child reports through its exit code, 0 only when the
    // writer returned Failed, and _exit skips the test framework's exit handlers.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<std::uint8_t> big(1000, 1);
        ::_exit(writeAppletFile(target, big) == AppletWrite::Failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The 1000-byte write could not complete, so the old one-byte applet must remain, with no
    // partial temporary file beside it.
    EXPECT_EQ(readBytes(target), std::vector<std::uint8_t>{7});
    EXPECT_EQ(namesIn(m_dir), std::vector<std::string>{"old.app"});
}

struct NameCase {
    const char* source;
    const char* applet;
};

class OutputNames : public testing::TestWithParam<NameCase> {};

TEST_P(OutputNames, AreMadeFromTheFirstPointOfTheFileName) {
    EXPECT_EQ(appletPathFor(GetParam().source), GetParam().applet);
}

// The name is cut at its first point, as "a.b.c" gives "a.app"; points in folder names such as
// "dir.v2" or the leading "./" and "../" are not part of the file name and are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputNames,
    testing::Values(NameCase{"demo.zn", "demo.app"},
                    NameCase{"/My Documents/demo.src", "/My Documents/demo.app"},
                    NameCase{"noext", "noext.app"}, NameCase{"a.b.c", "a.app"},
                    NameCase{"dir.v2/prog.zn", "dir.v2/prog.app"},
                    NameCase{"./hello.zn", "./hello.app"}, NameCase{"../up/x.y.zn", "../up/x.app"},
                    NameCase{"dir.v2/noext", "dir.v2/noext.app"}));

}  // namespace
}  // namespace zintra
