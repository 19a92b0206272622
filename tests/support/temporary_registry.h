// A registry database of its own in a fresh temporary folder for the length of one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/registry_store.h"

namespace zintra::test {

class TemporaryRegistry {
  public:
    TemporaryRegistry()
        : m_dir(std::filesystem::temp_directory_path() /
                ("zintra-registry-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        useRegistryAt((m_dir / "registry.sqlite3").string());
    }
    ~TemporaryRegistry() {
        useRegistryAt((m_dir / "closed.sqlite3").string());  // lets go of the database first
        std::filesystem::remove_all(m_dir);
    }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

  private:
    std::filesystem::path m_dir;
};

}  // namespace zintra::test
