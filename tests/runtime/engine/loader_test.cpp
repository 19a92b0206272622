// Loading applets from files and bytes: short files, wrong magic, forged sizes, truncation.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

// Writes the bytes to a binary file in the system temp directory and returns its path. The process
// id in the name keeps concurrent runs of the suite from sharing a file. Each caller removes its
// own file.
std::filesystem::path writeTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zintra_engine_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The baseline applet for these tests is one Int global and nine bytes of code: CInt 7 (five
// bytes), SetG 0 (three) and Halt (one). The tests below cut or forge its bytes.
AppletAssembler storeSeven() {
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    a.op(Op::CInt, 7).op(Op::SetG, 0).op(Op::Halt);
    return a;
}

TEST(Loader, RefusesWhatIsNoApplet) {
    std::vector<std::uint8_t> full = storeSeven().bytes();
    std::vector<std::uint8_t> short39(full.begin(), full.begin() + 39);
    std::vector<std::uint8_t> magic1976 = full;
    // Only the first byte changes, and the row expects UnknownFormat, so that byte takes part in
    // the format check.
    magic1976[0] = 1976 & 0xFF;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        LoadResult result;
    } rows[] = {
        {"39 bytes", short39, LoadResult::TooShort},
        {"empty", {}, LoadResult::TooShort},
        {"magic 1976", magic1976, LoadResult::UnknownFormat},
        {"complete", full, LoadResult::Loaded},
    };
    // Each row gets its own host and machine, so a failed load leaves no state for the next row.
    // The row's text names the row when a check fails.
    for (const auto& row : rows) {
        RecordingHost host;
        Machine machine(host, makeEngineHandlerTable(), 0);
        EXPECT_EQ(machine.load(row.bytes), row.result) << row.what;
    }
}

// A codeSize of 65 MiB is one MiB over the 64 MiB the next test still loads, and the header alone
// gets it Refused, with a reason in refusal(). The same Applet then refuses a cell count of five
// Mi.
TEST(Loader, RefusesHeadersBeyondTheSaneBoundsBeforeAllocating) {
    const AppletAssembler a = storeSeven();
    AppletHeader forged = a.header();
    forged.codeSize = 65u * 1024 * 1024;
    Applet applet;
    EXPECT_EQ(applet.load(a.bytes(forged)), LoadResult::Refused);
    EXPECT_FALSE(applet.refusal().empty());
    forged = a.header();
    forged.globalCellCount = 5u * 1024 * 1024;
    EXPECT_EQ(applet.load(a.bytes(forged)), LoadResult::Refused);
}

TEST(Loader, CodeTooLargeToDecodeFailsToAllocate) {
    // 40 bytes of header that declare the largest code the loader takes: zero-filled, it loads
    // in 64 MiB, but its decoded form would take some forty times that, whatever the limit on
    // the values.
    const AppletAssembler a = storeSeven();
    AppletHeader forged = a.header();
    forged.codeSize = 64u * 1024 * 1024;
    forged.floatTableSize = forged.stringTableSize = forged.globalRecordSize = 0;
    forged.globalCellCount = 0;
    std::vector<std::uint8_t> bytes = a.bytes(forged);
    // Only the header is kept, so none of the 64 MiB of declared code is in the bytes.
    // AFileEndingInsideTheCodeRunsWithTheRestZeroFilled shows that such missing code is read as
    // zeros.
    bytes.resize(kHeaderSize);
    RecordingHost host;
    Machine machine(host, makeEngineHandlerTable(), 0);
    // Loading succeeds, and the failure appears only when run() needs the decoded form. It is
    // reported as OutOfMemory with one fatal alert and no runtime error.
    ASSERT_EQ(machine.load(bytes), LoadResult::Loaded);
    EXPECT_EQ(machine.run(), RunOutcome::OutOfMemory);
    EXPECT_EQ(host.fatalAlerts, (std::vector<std::string>{"Fail to allocate memory"}));
    EXPECT_TRUE(host.errors.empty());
}

TEST(Loader, ChecksTheHeaderOfAFile) {
    std::vector<std::uint8_t> bytes = storeSeven().bytes();
    const auto good = writeTemp("good.app", bytes);
    // Flipping the low bit of byte 1 is enough for UnknownFormat, so byte 1 is checked as well.
    bytes[1] ^= 1;
    const auto foreign = writeTemp("foreign.app", bytes);
    // This file is cut from the altered bytes yet expects TooShort, so the length is checked
    // before the format.
    const auto shortFile =
        writeTemp("short.app", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 39));
    EXPECT_EQ(checkAppletHeader(good), HeaderCheck::Ok);
    EXPECT_EQ(checkAppletHeader(foreign), HeaderCheck::UnknownFormat);
    EXPECT_EQ(checkAppletHeader(shortFile), HeaderCheck::TooShort);
    EXPECT_EQ(checkAppletHeader(good.string() + ".missing"), HeaderCheck::Unreadable);
    // The checks above are EXPECTs, which do not end the test, so the files are removed even after
    // a failure.
    for (const auto& path : {good, foreign, shortFile})
        std::filesystem::remove(path);
}

TEST(Loader, RunsAnAppletFromAFileWithTheThreadsDebugLines) {
    const auto path = writeTemp("seven.app", storeSeven().bytes());
    RecordingHost host;
    Machine machine(host, makeEngineHandlerTable(), 0);
    EXPECT_EQ(machine.runApplet(path), RunOutcome::Halted);
    EXPECT_EQ(host.debugLines,
              (std::vector<std::string>{"ZNApplet Load\n", "ZNApplet Runtime Memory Released\n",
                                        "ZNApplet Quits\n"}));
    EXPECT_FALSE(machine.applet().loaded());
    std::filesystem::remove(path);
    // Once the file is gone, the same call ends as NotLoaded, not as a runtime error.
    EXPECT_EQ(machine.runApplet(path), RunOutcome::NotLoaded);
}

TEST(Loader, ARefusedFileIsAnInvalidAppletError) {
    const AppletAssembler a = storeSeven();
    AppletHeader forged = a.header();
    // A string table of 0xFFFFFFFF bytes is past the loader's bounds. runApplet turns the refusal
    // into exactly one runtime error.
    forged.stringTableSize = 0xFFFFFFFFu;
    const auto path = writeTemp("forged.app", a.bytes(forged));
    RecordingHost host;
    Machine machine(host, makeEngineHandlerTable(), 0);
    EXPECT_EQ(machine.runApplet(path), RunOutcome::RuntimeError);
    ASSERT_EQ(host.errors.size(), 1u);
    // rfind from position 0 matches only at the start, so this checks the message's prefix and
    // leaves the rest of its wording free.
    EXPECT_EQ(host.errors[0].rfind("Invalid applet: string table of 4294967295 bytes", 0), 0u)
        << host.errors[0];
    std::filesystem::remove(path);
}

TEST(Loader, AFileEndingInsideTheCodeRunsWithTheRestZeroFilled) {
    // The missing Halt reads as opcode 0 (CInt), whose operand then runs past the code's end.
    std::vector<std::uint8_t> bytes = storeSeven().bytes();
    // This keeps CInt 7 and SetG 0 (eight bytes) and drops Halt, so address 8 is the first byte
    // past the code the file holds.
    bytes.resize(kHeaderSize + 8);
    Harness h;
    EXPECT_EQ(h.runBytes(bytes), RunOutcome::RuntimeError);
    EXPECT_EQ(h.global(0), "int 7");
    EXPECT_EQ(
        h.error(),
        "Invalid applet: the operand of CInt runs past the end of the code at code address 8");
}

TEST(Loader, AFileEndingInsideTheRecordsLeavesZeroRecords) {
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    a.addGlobal(ValueType::String);
    a.op(Op::Halt);
    std::vector<std::uint8_t> bytes = a.bytes();
    bytes.resize(bytes.size() - 20);  // the second record loses its type and size
    Harness h;
    EXPECT_EQ(h.runBytes(bytes), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"\"");
    // The cut record's fields read as zero, which shows as an int cell holding 0. The intact first
    // record keeps its empty string.
    EXPECT_EQ(h.global(1), "int 0");
}

TEST(Loader, AStringWithoutItsTerminatorEndsAtTheTable) {
    AppletAssembler a;
    a.addGlobal(ValueType::String);
    const auto offset = a.addString(u"ab");
    a.op(Op::CString, offset).op(Op::SetG, 0).op(Op::Halt);
    AppletHeader header = a.header();
    header.stringTableSize -= 2;  // cut the NUL
    Harness h;
    std::vector<std::uint8_t> bytes = a.bytes(header);
    // This is the file offset where the shortened table ends, and the two bytes there are the cut
    // NUL. Erasing them makes the bytes match the sizes in the header.
    const std::size_t stringsEnd =
        kHeaderSize + header.codeSize + header.floatTableSize + header.stringTableSize;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(stringsEnd),
                bytes.begin() + static_cast<std::ptrdiff_t>(stringsEnd) + 2);
    EXPECT_EQ(h.runBytes(bytes), RunOutcome::Halted);
    EXPECT_EQ(h.global(0), "string \"ab\"");
}

// The record count is globalRecordSize / 76, rounded down. 152 gives 2 records. 150 gives 150 / 76
// = 1, so the second Char global has no record and reads as int 0.
TEST(Loader, RecordCountIsTheRecordSizeOver76) {
    AppletAssembler a;
    a.addGlobal(ValueType::Char);
    a.addGlobal(ValueType::Char);
    a.op(Op::Halt);
    const struct {
        std::uint32_t recordBytes;
        const char* second;
    } rows[] = {{152, "char 0"}, {150, "int 0"}};
    for (const auto& row : rows) {
        AppletHeader header = a.header();
        header.globalRecordSize = row.recordBytes;
        Harness h;
        EXPECT_EQ(h.runBytes(a.bytes(header)), RunOutcome::Halted);
        EXPECT_EQ(h.global(0), "char 0");
        EXPECT_EQ(h.global(1), row.second) << row.recordBytes;
    }
}

TEST(Loader, FewerCellsThanTheRecordsNeedGetOnlyTheCellsCounted) {
    AppletAssembler a;
    a.addGlobal(ValueType::String, 10);
    // CInt 5 then Array makes GetG 0 address cell 0 + 5. GetG sits at code address 6, after CInt's
    // five bytes and Array's one.
    a.op(Op::CInt, 5).op(Op::Array).op(Op::GetG, 0).op(Op::Halt);
    AppletHeader header = a.header();
    header.globalCellCount = 4;
    Harness h;
    EXPECT_EQ(h.runBytes(a.bytes(header)), RunOutcome::RuntimeError);
    EXPECT_EQ(h.global(3), "string \"\"");
    EXPECT_EQ(h.error(),
              "Invalid applet: global cell 5 is outside the 4 global cells at code address 6");
}

}  // namespace
}  // namespace zintra::test
