// The applet file: header, sections in file order, global records, output names, and the
// disassembler's listing of a built applet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "compile_helper.h"
#include "compiler/applet_writer.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using AppletFiles = test::ScratchFolderTest;

TEST_F(AppletFiles, HeaderAndSectionsAreLaidOutInFileOrder) {
    const std::string source =
        write("prog.zn", "int a[10]; string s;\nmain() { s = \"hi\"; a[1] = 2.5; }\n");
    Compiler compiler;
    const SystemTime before = currentLocalTime();
    ASSERT_EQ(compiler.build(source, (m_dir / "prog.app").string()), CompileStatus::Success);
    const std::vector<std::uint8_t> file = readBytes(m_dir / "prog.app");
    ASSERT_EQ(file.size(), 40u + 32 + 8 + 8 + 152);

    const AppletHeader h =
        decodeHeader(std::span<const std::uint8_t, kHeaderSize>(file.data(), 40));
    EXPECT_EQ(h.magic, 1975);
    EXPECT_EQ(h.codeSize, 32u);
    EXPECT_EQ(h.floatTableSize, 8u);
    EXPECT_EQ(h.globalRecordSize, 152u);
    EXPECT_EQ(h.stringTableSize, 8u);
    EXPECT_EQ(h.globalCellCount, 11u);
    EXPECT_EQ(h.buildTime.year, before.year);
    EXPECT_GE(h.buildTime.month, 1);

    // code, then floats (0.0 and 2.5), then strings ("" and "hi"), then the records
    EXPECT_EQ(file[40], 0x27);
    EXPECT_EQ(
        std::vector<std::uint8_t>(file.begin() + 72, file.begin() + 88),
        (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 'h', 0, 'i', 0, 0, 0}));
    const GlobalRecord a =
        decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize>(&file[88], 76));
    const GlobalRecord s =
        decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize>(&file[164], 76));
    EXPECT_EQ(a.name, u"a");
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
    EXPECT_EQ(compiler.build(bad, out), CompileStatus::CompileFailed);
    EXPECT_EQ(readBytes(out), first);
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
    const std::size_t stamp = listing.find("  build time");
    ASSERT_NE(stamp, std::string::npos);
    listing.erase(stamp, listing.find('\n', stamp) + 1 - stamp);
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
    readAppletImage(std::vector<std::uint8_t>(39, 0), problem);
    EXPECT_EQ(problem, "not an applet: shorter than its 40-byte header");
    std::vector<std::uint8_t> file(40, 0);
    readAppletImage(file, problem);
    EXPECT_EQ(problem, "Unknown File Format");
    writeU32LE(&file[0], 1975);
    writeU32LE(&file[20], 4);  // four bytes of code, of which the file holds one
    file.push_back(0x2C);
    const AppletImage image = readAppletImage(file, problem);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(image.truncated);
    EXPECT_EQ(image.code, (std::vector<std::uint8_t>{0x2C, 0, 0, 0}));
}

TEST(Disassembly, ShowsBytesThatAreNoOpcodeAndOperandsCutOff) {
    const std::vector<std::uint8_t> code = {0x32, 0x00, 0x00, 0x00};
    std::vector<std::string> shown;
    for (const Instruction& in : decodeInstructions(code))
        shown.push_back(formatInstruction(in));
    EXPECT_EQ(shown, (std::vector<std::string>{"?? 0x32",
                                               "CInt <operand cut off by the end of the code>"}));
}

TEST(AppletFile, ReplacesOnlyWithACompleteApplet) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zintra-writer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "taken.app");  // a folder cannot be replaced
    const std::vector<std::uint8_t> applet = {1, 2, 3};
    EXPECT_FALSE(writeAppletFile((dir / "taken.app").string(), applet));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.app"));
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.app.part"));

    const std::string good = (dir / "good.app").string();
    ASSERT_TRUE(writeAppletFile(good, applet));
    ASSERT_TRUE(writeAppletFile(good, std::vector<std::uint8_t>{9}));
    EXPECT_EQ(std::filesystem::file_size(good), 1u);
    EXPECT_FALSE(std::filesystem::exists(good + ".part"));
    std::filesystem::remove_all(dir);
}

struct NameCase {
    const char* source;
    const char* applet;
};

class OutputNames : public testing::TestWithParam<NameCase> {};

TEST_P(OutputNames, AreMadeFromTheFirstPointOfTheFileName) {
    EXPECT_EQ(appletPathFor(GetParam().source), GetParam().applet);
}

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
