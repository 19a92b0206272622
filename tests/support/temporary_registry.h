// A registry database of its own in a fresh temporary folder for the length of one test. It is
// made the default database (ZINTRA_REGISTRY) meanwhile, so that a runtime built during the test
// opens it too; store() is the test's own connection to it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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
        if (const char* previous = std::getenv("ZINTRA_REGISTRY")) m_previous = previous;
        ::setenv("ZINTRA_REGISTRY", path().c_str(), 1);
    }
    ~TemporaryRegistry() {
        m_store.reset();  // lets go of the database first
        if (m_previous)
            ::setenv("ZINTRA_REGISTRY", m_previous->c_str(), 1);
        else
            ::unsetenv("ZINTRA_REGISTRY");
        std::filesystem::remove_all(m_dir);
    }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    std::string path() const { return (m_dir / "registry.sqlite3").string(); }
    RegistryStore& store() {
        if (!m_store) m_store.emplace(path());
        return *m_store;
    }

  private:
    std::filesystem::path m_dir;
    std::optional<std::string> m_previous;
    std::optional<RegistryStore> m_store;
};

}  // namespace zintra::test
