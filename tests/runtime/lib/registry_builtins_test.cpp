// The registry built-ins, called as compiled applets call them, on a registry database in a
// temporary folder.
#include <gtest/gtest.h>

#include "core/registry_key.h"
#include "platform/registry_store.h"
#include "tests/runtime/lib/value_builtins_harness.h"
#include "tests/support/temporary_registry.h"

namespace zintra::test {
namespace {

// Google Test builds a new fixture for each test, so each test gets a fresh TemporaryRegistry and
// sees no values written by the others.
class RegistryBuiltinsTest : public ::testing::Test {
  protected:
    TemporaryRegistry m_registry;
};

const std::u16string kKey = u"Software\\Example";

TEST_F(RegistryBuiltinsTest, IntWrittenReadsBack) {
    // A successful write returns 0. The third read spells the key and the value name in other
    // letter cases and still finds 42, so names match regardless of case.
    EXPECT_EQ(resultOf("regwint", {1, kKey, u"Count", 42}), Datum{0});
    EXPECT_EQ(resultOf("regrint", {1, kKey, u"Count"}), Datum{42});
    EXPECT_EQ(resultOf("regrint", {1, u"SOFTWARE\\example", u"count"}), Datum{42});
}

TEST_F(RegistryBuiltinsTest, StringLimits) {
    // 99 characters round-trip. A 100-character string still reports a successful write, yet reads
    // back as the null string, exactly as a value that was never written does.
    const std::u16string fits(99, u'z');
    const std::u16string tooLong(100, u'z');
    EXPECT_EQ(resultOf("regwstr", {1, kKey, u"Fits", fits}), Datum{0});
    EXPECT_EQ(resultOf("regwstr", {1, kKey, u"TooLong", tooLong}), Datum{0});
    EXPECT_EQ(resultOf("regrstr", {1, kKey, u"Fits"}), Datum{fits});
    EXPECT_EQ(resultOf("regrstr", {1, kKey, u"TooLong"}), Datum{NullString{}});
    EXPECT_EQ(resultOf("regrstr", {1, kKey, u"Missing"}), Datum{NullString{}});
    EXPECT_EQ(resultOf("regwstr", {1, kKey, u"Empty", u""}), Datum{0});
    EXPECT_EQ(resultOf("regrstr", {1, kKey, u"Empty"}), Datum{u""});  // empty, not null
}

TEST_F(RegistryBuiltinsTest, ReadingAMissingValueLeavesTheKeyBehind) {
    // A read of a missing value under root 2 returns 0 but leaves the key created. GetInt then
    // reports kNotFound for the value, not for the key.
    EXPECT_EQ(resultOf("regrint", {2, u"Software\\LeftBehind", u"Nothing"}), Datum{0});
    CRegistryKey key;
    key.Open(m_registry.store(), reg::kLocalMachine, u"Software\\LeftBehind");
    std::int32_t value = 0;
    EXPECT_EQ(key.GetInt(u"Nothing", value), reg::kNotFound);  // the key exists, the value not
    // Opening the key created nothing new: the key found is the one the read made.
    EXPECT_EQ(m_registry.store().createKey(reg::kLocalMachine, u"Software\\LeftBehind"),
              m_registry.store().createKey(reg::kLocalMachine, u"software\\leftbehind"));
}

TEST_F(RegistryBuiltinsTest, RootCodes) {
    const struct {
        std::int32_t code;
        bool valid;
    } roots[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {-1, false}};
    for (const auto& root : roots) {
        const Datum written = resultOf("regwint", {root.code, kKey, u"Root", 7});
        const Datum writtenText = resultOf("regwstr", {root.code, kKey, u"RootText", u"x"});
        if (root.valid) {
            EXPECT_EQ(written, Datum{0}) << root.code;
            EXPECT_EQ(resultOf("regrint", {root.code, kKey, u"Root"}), Datum{7});
            EXPECT_EQ(resultOf("regrstr", {root.code, kKey, u"RootText"}), Datum{u"x"});
        } else {
            EXPECT_NE(written, Datum{0}) << root.code;
            EXPECT_NE(writtenText, Datum{0}) << root.code;
            EXPECT_EQ(resultOf("regrint", {root.code, kKey, u"Root"}), Datum{0});
            EXPECT_EQ(resultOf("regrstr", {root.code, kKey, u"RootText"}), Datum{NullString{}});
        }
    }
}

TEST_F(RegistryBuiltinsTest, ShortStringReadsAsInt) {
    EXPECT_EQ(resultOf("regwstr", {1, kKey, u"Letter", u"A"}), Datum{0});
    // The one-character string "A" reads as an int equal to its character code, 0x41.
    EXPECT_EQ(resultOf("regrint", {1, kKey, u"Letter"}), Datum{0x41});
}

TEST_F(RegistryBuiltinsTest, RootsAreSeparateStores) {
    // Roots 1 and 2 keep separate values for the same key and value name.
    EXPECT_EQ(resultOf("regwint", {1, kKey, u"Where", 1}), Datum{0});
    EXPECT_EQ(resultOf("regwint", {2, kKey, u"Where", 2}), Datum{0});
    EXPECT_EQ(resultOf("regrint", {1, kKey, u"Where"}), Datum{1});
    EXPECT_EQ(resultOf("regrint", {2, kKey, u"Where"}), Datum{2});
}

}  // namespace
}  // namespace zintra::test
