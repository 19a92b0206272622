// A test fixture with a fresh folder of its own under the build folder, and a way to put a file
// with given text in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zintra::test {

class ScratchFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::path(ZINTRA_BINARY_DIR) / "test-output" /
                ::testing::UnitTest::GetInstance()->current_test_suite()->name() /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    // Writes the text as it is (no newline conversion) and returns the file's path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path m_dir;
};

}  // namespace zintra::test
