// The SQLite registry store: error numbers, case-insensitive names, durability across
// connections and two processes writing at once.
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/code_page.h"

namespace zintra {
namespace {

// The span views the string's bytes without copying them. A string literal passed here becomes a
// temporary std::string that lives until the end of the full call expression, so "abcd" gives
// exactly 4 bytes with no terminating NUL.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each test gets its own folder, named by pid and test name, so tests and concurrent test
// processes never share a database.
class RegistryStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("zintra-store-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Any folder left under the same name is cleared first, so every test starts without a
        // database file.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "registry.sqlite3").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
    std::string m_path;
};

// The first store is closed at the end of its block. Reopening the path and finding the value
// there shows it survived a new connection, and createKey on an existing key returns that key.
TEST_F(RegistryStoreTest, Persists) {
    {
        RegistryStore store(m_path);
        ASSERT_TRUE(store.isOpen());
        const RegistryKeyId key = store.createKey(reg::kCurrentUser, u"Software\\Persist");
        ASSERT_NE(key, 0);
        // The data is built with an explicit length of 3, because a literal holding NULs would
        // stop at the first one.
        EXPECT_EQ(store.setValue(key, u"Name", reg::kTypeString, bytesOf(std::string("v\0\0", 3))),
                  0);
    }
    RegistryStore again(m_path);
    const RegistryKeyId key = again.createKey(reg::kCurrentUser, u"software\\PERSIST");
    std::vector<std::uint8_t> out;
    std::int32_t type = 0;
    // The key and value names are looked up in a different case from the one they were written in;
    // 200 is the largest number of bytes the caller accepts.
    EXPECT_EQ(again.queryValue(key, u"NAME", 200, out, &type), 0);
    EXPECT_EQ(type, reg::kTypeString);
    EXPECT_EQ(out.size(), 3u);
}

// Ä and ä fold to the same letter, while ß folds only to itself, so "STRASSE" names a different
// key.
TEST_F(RegistryStoreTest, KeysAreFoundWhateverTheirSpelling) {
    RegistryStore store(m_path);
    const RegistryKeyId a = store.createKey(reg::kUsers, u"Ä\\Straße");
    const RegistryKeyId b = store.createKey(reg::kUsers, u"ä\\STRASSE");
    const RegistryKeyId c = store.createKey(reg::kUsers, u"ä\\straße");
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);  // ß folds to itself, not to "ss"
    EXPECT_EQ(a, c);
    EXPECT_EQ(store.createKey(reg::kUsers, u"\\ä\\\\straße\\"), a);  // empty parts are skipped
}

// An unknown root gives key 0. Key 0 makes both setValue and queryValue return kInvalidHandle. A
// 5-byte value read with a limit of 4 gives kMoreData, and with a limit of 5 it gives 0, so the
// limit includes the exact size.
TEST_F(RegistryStoreTest, ErrorNumbers) {
    RegistryStore store(m_path);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(store.createKey(0x12345678, u"x"), 0);
    EXPECT_EQ(store.setValue(0, u"v", reg::kTypeDword, bytesOf("abcd")), reg::kInvalidHandle);
    EXPECT_EQ(store.queryValue(0, u"v", 4, out), reg::kInvalidHandle);
    const RegistryKeyId key = store.createKey(reg::kCurrentUser, u"E");
    EXPECT_EQ(store.queryValue(key, u"v", 4, out), reg::kNotFound);
    EXPECT_EQ(store.setValue(key, u"v", reg::kTypeDword, bytesOf("abcde")), 0);
    EXPECT_EQ(store.queryValue(key, u"v", 4, out), reg::kMoreData);
    EXPECT_EQ(store.queryValue(key, u"v", 5, out), 0);
}

// Value names are case-insensitive, so setting "V" replaces "v" and takes the new type and bytes
// rather than adding a second value.
TEST_F(RegistryStoreTest, OverwritingKeepsOneValueAndTheLatestType) {
    RegistryStore store(m_path);
    const RegistryKeyId key = store.createKey(reg::kCurrentUser, u"O");
    EXPECT_EQ(store.setValue(key, u"v", reg::kTypeString, bytesOf("a\0b\0\0\0")), 0);
    EXPECT_EQ(store.setValue(key, u"V", reg::kTypeDword, bytesOf("1234")), 0);
    std::vector<std::uint8_t> out;
    std::int32_t type = 0;
    EXPECT_EQ(store.queryValue(key, u"v", 200, out, &type), 0);
    EXPECT_EQ(type, reg::kTypeDword);
    EXPECT_EQ(std::string(out.begin(), out.end()), "1234");
}

// A 4096-byte file of 'x' is not an SQLite database. Every call then fails with a result code
// instead of throwing: createKey gives 0 and setValue gives kStoreFailed.
TEST_F(RegistryStoreTest, UnusableDatabaseFailsCleanly) {
    std::filesystem::create_directories(m_dir);
    const std::string notADatabase = (m_dir / "garbage.sqlite3").string();
    std::ofstream(notADatabase) << std::string(4096, 'x');
    RegistryStore store(notADatabase);
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.createKey(reg::kCurrentUser, u"x"), 0);
    EXPECT_EQ(store.setValue(1, u"v", reg::kTypeDword, bytesOf("1234")), reg::kStoreFailed);
}

// Each child makes 150 writes spread over the same 7 keys (i % 7) under value names of the form
// p<id>-<i>, and exits with 1 on its first failure. The parent then reopens the database and
// expects all 300 values to be present.
TEST_F(RegistryStoreTest, TwoProcessesWriteAtOnceWithoutLoss) {
    constexpr int kWrites = 150;
    auto writer = [this](int id) {
        // The store is opened inside the child, after fork, so each process has its own SQLite
        // connection; SQLite connections must not cross a fork.
        RegistryStore store(m_path);
        for (int i = 0; i < kWrites; ++i) {
            // Both processes create the same keys: creation must not collide.
            const RegistryKeyId key = store.createKey(
                reg::kCurrentUser, u"Software\\Shared\\K" + utf8ToUtf16(std::to_string(i % 7)));
            const std::string name = "p" + std::to_string(id) + "-" + std::to_string(i);
            if (key == 0 ||
                store.setValue(key, utf8ToUtf16(name), reg::kTypeDword, bytesOf("abcd")) != 0)
                return 1;
        }
        return 0;
    };
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path());
    pid_t children[2];
    for (int id = 0; id < 2; ++id) {
        children[id] = fork();
        ASSERT_GE(children[id], 0);
        // _exit skips atexit handlers and static destructors, so the child does not run the
        // parent's test-framework teardown.
        if (children[id] == 0) _exit(writer(id));
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child counts as a success only if it exited normally with status 0; a signal or a
        // failed write fails the test.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryStore store(m_path);
    std::vector<std::uint8_t> out;
    for (int id = 0; id < 2; ++id)
        for (int i = 0; i < kWrites; ++i) {
            const RegistryKeyId key = store.createKey(
                reg::kCurrentUser, u"Software\\Shared\\K" + utf8ToUtf16(std::to_string(i % 7)));
            const std::string name = "p" + std::to_string(id) + "-" + std::to_string(i);
            EXPECT_EQ(store.queryValue(key, utf8ToUtf16(name), 4, out), 0) << name;
        }
}

// A path given explicitly is used as it is: its missing folder is not made, and the store fails
// every call. Only the default location under the configuration folder gets its folders.
TEST_F(RegistryStoreTest, OnlyTheDefaultLocationGetsItsFolderMade) {
    const std::filesystem::path missing = m_dir / "no_such_folder";
    {
        RegistryStore store((missing / "reg.db").string());
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(store.createKey(reg::kCurrentUser, u"x"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Pointing XDG_CONFIG_HOME inside the test folder keeps the default database under m_dir,
    // where TearDown removes it.
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    {
        RegistryStore store(RegistryStore::configPath());
        EXPECT_TRUE(store.isOpen());
        EXPECT_NE(store.createKey(reg::kCurrentUser, u"x"), 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(m_dir / "config/zintra/registry.sqlite3"));
    unsetenv("XDG_CONFIG_HOME");
}

// The precedence is ZINTRA_REGISTRY first, then XDG_CONFIG_HOME/zintra, then HOME/.config/zintra.
TEST_F(RegistryStoreTest, DefaultPathFollowsTheEnvironment) {
    setenv("ZINTRA_REGISTRY", "/tmp/explicit.sqlite3", 1);
    EXPECT_EQ(RegistryStore::defaultPath(), "/tmp/explicit.sqlite3");
    unsetenv("ZINTRA_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(RegistryStore::defaultPath(), "/tmp/cfg/zintra/registry.sqlite3");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(RegistryStore::defaultPath(), "/home/someone/.config/zintra/registry.sqlite3");
}

}  // namespace
}  // namespace zintra
