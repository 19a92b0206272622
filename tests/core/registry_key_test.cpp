// CRegistryKey over a registry store in a temporary folder.
#include "core/registry_key.h"

#include <gtest/gtest.h>

#include "tests/support/temporary_registry.h"

namespace zintra {
namespace {

// gtest builds a new fixture for each test, so each test gets its own TemporaryRegistry store.
class RegistryKeyTest : public ::testing::Test {
  protected:
    test::TemporaryRegistry m_registry;
};

// SetInt and GetInt return 0 on success. The negative value comes back as the same signed 32-bit
// int.
TEST_F(RegistryKeyTest, IntRoundTrip) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Example");
    ASSERT_TRUE(key.isOpen());
    EXPECT_EQ(key.SetInt(u"Count", 42), 0);
    EXPECT_EQ(key.SetInt(u"Negative", -7), 0);
    std::int32_t value = 0;
    EXPECT_EQ(key.GetInt(u"Count", value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(key.GetInt(u"negative", value), 0);  // names compare case-insensitively
    EXPECT_EQ(value, -7);
}

// A failed read returns reg::kNotFound and writes nothing to the output, so a caller can preload a
// default.
TEST_F(RegistryKeyTest, MissingValueLeavesTheOutputAlone) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Example");
    std::int32_t value = 1234;
    EXPECT_EQ(key.GetInt(u"Nothing", value), reg::kNotFound);
    EXPECT_EQ(value, 1234);
    std::u16string text = u"unchanged";
    EXPECT_EQ(key.GetString(u"Nothing", text), reg::kNotFound);
    EXPECT_EQ(text, u"unchanged");
}

// Only reading has a cap. A 100-character value returns reg::kMoreData and leaves the output as it
// was.
TEST_F(RegistryKeyTest, StringLimitIs99Characters) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kLocalMachine, u"Software\\Limits");
    const std::u16string fits(99, u'a');
    const std::u16string tooLong(100, u'b');
    EXPECT_EQ(key.SetString(u"Fits", fits), 0);
    EXPECT_EQ(key.SetString(u"TooLong", tooLong), 0);  // writing has no such limit
    std::u16string out = u"before";
    EXPECT_EQ(key.GetString(u"Fits", out), 0);
    EXPECT_EQ(out, fits);
    out = u"before";
    EXPECT_EQ(key.GetString(u"TooLong", out), reg::kMoreData);
    EXPECT_EQ(out, u"before");
}

// The empty value name addresses the key's default value. Setting it a second time replaces it.
TEST_F(RegistryKeyTest, EmptyNameIsTheDefaultValue) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kClassesRoot, u".app");
    EXPECT_EQ(key.SetString(u"", u"znapp"), 0);
    EXPECT_EQ(key.SetString(u"", u""), 0);  // the terminator alone
    std::u16string out = u"x";
    EXPECT_EQ(key.GetString(u"", out), 0);
    EXPECT_EQ(out, u"");
    std::int32_t asInt = -1;
    EXPECT_EQ(key.GetInt(u"", asInt), 0);  // two bytes are at most four: they read as an int
    EXPECT_EQ(asInt, 0);
}

// GetInt does not check the stored type; it accepts any data of at most four bytes. "A" with its
// terminator is 41 00 00 00 and reads as 0x41. "AB" is six bytes and fails with kMoreData, leaving
// the earlier 0x41 in value.
TEST_F(RegistryKeyTest, ShortStringsReadAsInts) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Mixed");
    EXPECT_EQ(key.SetString(u"Letter", u"A"), 0);  // 'A' and its terminator: 4 bytes
    std::int32_t value = 0;
    EXPECT_EQ(key.GetInt(u"Letter", value), 0);
    EXPECT_EQ(value, 0x41);
    EXPECT_EQ(key.SetString(u"Word", u"AB"), 0);  // 6 bytes: too large for an int
    EXPECT_EQ(key.GetInt(u"Word", value), reg::kMoreData);
    EXPECT_EQ(value, 0x41);
}

// 0x00420041 is stored as 41 00 42 00, which are the UTF-16 units 'A' and 'B', so GetString
// returns "AB".
TEST_F(RegistryKeyTest, IntsReadAsStringsWithoutTerminator) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Mixed");
    EXPECT_EQ(key.SetInt(u"Number", 0x00420041), 0);
    std::u16string out;
    EXPECT_EQ(key.GetString(u"Number", out), 0);
    EXPECT_EQ(out, u"AB");  // no terminator in the data: the text ends with the data
}

// Opening creates the key even when only reads follow. The later writer and reader reach it
// through differently cased paths, so path matching is case-insensitive.
TEST_F(RegistryKeyTest, OpeningForAReadCreatesTheKey) {
    {
        CRegistryKey key;
        key.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Fresh\\Deep");
        std::int32_t value = 0;
        EXPECT_EQ(key.GetInt(u"Missing", value), reg::kNotFound);
    }
    // The key now exists, so a value written through another spelling of the path lands in it.
    CRegistryKey writer;
    writer.Open(m_registry.store(), reg::kCurrentUser, u"SOFTWARE\\fresh\\DEEP");
    EXPECT_EQ(writer.SetInt(u"v", 5), 0);
    CRegistryKey reader;
    reader.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Fresh\\Deep");
    std::int32_t value = 0;
    EXPECT_EQ(reader.GetInt(u"V", value), 0);
    EXPECT_EQ(value, 5);
}

// The same path under two roots names two separate keys.
TEST_F(RegistryKeyTest, RootsAreSeparate) {
    CRegistryKey a;
    a.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Same");
    CRegistryKey b;
    b.Open(m_registry.store(), reg::kLocalMachine, u"Software\\Same");
    EXPECT_EQ(a.SetInt(u"v", 1), 0);
    std::int32_t value = 0;
    EXPECT_EQ(b.GetInt(u"v", value), reg::kNotFound);
}

// Each of these root values leaves the key closed. Every call then returns reg::kInvalidHandle,
// and the output keeps its 9.
TEST_F(RegistryKeyTest, NullRootFailsEveryCall) {
    for (std::uint32_t root : {0u, 4u, 0x80000004u, 0xFFFFFFFFu}) {
        CRegistryKey key;
        key.Open(m_registry.store(), root, u"Software\\Example");
        EXPECT_FALSE(key.isOpen());
        EXPECT_EQ(key.SetInt(u"v", 1), reg::kInvalidHandle);
        EXPECT_EQ(key.SetString(u"v", u"x"), reg::kInvalidHandle);
        std::int32_t value = 9;
        EXPECT_EQ(key.GetInt(u"v", value), reg::kInvalidHandle);
        EXPECT_EQ(value, 9);
    }
}

// After Close, a key fails like one that never opened.
TEST_F(RegistryKeyTest, ClosedKeyFails) {
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kCurrentUser, u"Software\\Example");
    key.Close();
    EXPECT_EQ(key.SetInt(u"v", 1), reg::kInvalidHandle);
}

}  // namespace
}  // namespace zintra
