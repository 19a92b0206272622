// Reading whole regular files, and refusing everything else.
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace zintra {
namespace {

// The fixture makes one scratch folder per process id, created in SetUp and removed with
// everything in it by TearDown.
class RegularFile : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("zintra-regular-file-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // ofstream truncates by default, so reusing the name "f" replaces the previous case's bytes
    // completely.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path m_dir;
};

// The limit is inclusive: exactly 5 bytes with a limit of 5 is Ok, and 6 bytes is TooLarge. NUL
// bytes and an empty file are read like any other content.
TEST_F(RegularFile, ReadsTheWholeFileUpToTheLimit) {
    std::string big(200000, 'x');
    big[0] = 'a';
    big.back() = 'z';
    const struct {
        const char* what;
        std::string bytes;
        std::size_t limit;
        FileRead expected;
    } cases[] = {
        {"empty", "", 10, FileRead::Ok},
        {"with NULs", std::string("a\0b\0", 4), 10, FileRead::Ok},
        {"200,000 bytes", big, big.size(), FileRead::Ok},
        {"exactly the limit", "12345", 5, FileRead::Ok},
        {"one byte over the limit", "123456", 5, FileRead::TooLarge},
    };
    for (const auto& c : cases) {
        const std::string path = write("f", c.bytes);
        // The output is filled beforehand to show it is replaced: on success it holds exactly the
        // file, and on failure it is left empty rather than partly filled.
        std::string bytes = "left over";
        EXPECT_EQ(readRegularFile(path, c.limit, bytes), c.expected) << c.what;
        EXPECT_EQ(bytes, c.expected == FileRead::Ok ? c.bytes : "") << c.what;
    }
}

// The kernel's own files say they are empty and still have bytes: the size is only a guess.
TEST_F(RegularFile, AFileLargerThanItsStatedSizeIsReadToItsEnd) {
    std::string bytes;
    // The limit here is 1 << 20 = 1,048,576 bytes, far above the few kilobytes this file holds.
    ASSERT_EQ(readRegularFile("/proc/self/status", 1 << 20, bytes), FileRead::Ok);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(bytes.back(), '\n');
    // Even though stat reports a size of 0, the limit of 4 is enforced on the bytes actually read,
    // and the output is cleared.
    EXPECT_EQ(readRegularFile("/proc/self/status", 4, bytes), FileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
}

// A folder gives Folder, a FIFO and a character device give NotRegular, and a missing path gives
// CannotOpen. The FIFO has no writer, so this test returning at all shows the call does not wait
// for one.
TEST_F(RegularFile, AnythingButARegularFileIsRefused) {
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(readRegularFile(m_dir.string(), 100, bytes), FileRead::Folder);
    EXPECT_EQ(readRegularFile(fifo, 100, bytes), FileRead::NotRegular);
    EXPECT_EQ(readRegularFile("/dev/zero", 100, bytes), FileRead::NotRegular);
    EXPECT_EQ(readRegularFile((m_dir / "missing").string(), 100, bytes), FileRead::CannotOpen);
}

}  // namespace
}  // namespace zintra
