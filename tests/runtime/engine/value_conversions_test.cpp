// Conversions between the four types, the truth rule and the textual forms of numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/engine/conversions.h"
#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

// The length of a pooled string is its first NUL, wherever it lies in the block's words: at
// the block's end, inside a word, or early, after a string was cut in its own block.
TEST(PooledText, LengthIsTheFirstNulInTheBlock) {
    MemoryPool pool;
    // Lengths 0 to 13 run past three whole words of four units, so the terminating NUL lands at
    // every position within a word.
    for (std::size_t length = 0; length <= 13; ++length) {
        const std::u16string text(length, u'\u00e9');  // a unit whose high byte is zero
        // A null block would make the length and the cut writes below read through null, so the
        // test stops here instead.
        char16_t* block = duplicateText(pool, text);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(pooledTextLength(block), length);
        // Each cut writes a NUL into a fresh copy, and the length must stop there even though
        // units after it are still non-zero; for example, length 6 with cut 2 gives 2.
        for (std::size_t cut = 0; cut < length; ++cut) {
            char16_t* copy = duplicateText(pool, text);
            copy[cut] = u'\0';
            EXPECT_EQ(pooledTextLength(copy), cut) << length;
            // Each copy is released in its own iteration, so the pool holds at most the block and
            // one copy at a time.
            pool.release(copy);
        }
        pool.release(block);
    }
    // Units whose high or low byte is zero are no NUL.
    char16_t* mixed = duplicateText(pool, u"\u0100\u0001\u8000\u00ffx");
    // None of the five units is zero as a whole, so all five count.
    EXPECT_EQ(pooledTextLength(mixed), 5u);
    pool.release(mixed);
}

// Two strings' order is the order of their 16-bit units as unsigned numbers, a prefix first,
// wherever the first difference lies (in the first or a later word of four units, or in the
// units after the last whole word); the null string reads as empty, one shared block is equal.
TEST(PooledText, OrderAndEqualityFollowTheUnits) {
    MemoryPool pool;
    const std::u16string texts[] = {
        u"",           u"a",         u"b",         u"ab",        u"abc",       u"abcd",
        u"abce",       u"abcdefgh",  u"abcdefgi",  u"abcdxfgh",  u"abcdefghi", u"abcdefghij",
        u"abcdefghiz", u"B",         u"\u00e9",    u"\u8000",    u"\u7fff",    u"\ufffd",
        u"\U0001F600", u"abc\ufffd", u"abc\u0100", u"abc\u00ff",
    };
    // The helper folds a compare result to -1, 0 or 1, because u16string_view::compare promises
    // only a sign; compareText must return exactly one of these values.
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    std::vector<char16_t*> blocks;
    for (const std::u16string& text : texts)
        blocks.push_back(duplicateText(pool, text));
    blocks.push_back(nullptr);  // the null string, after the texts
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t j = 0; j < blocks.size(); ++j) {
            // An index past the texts is the null block, whose expected reading is the empty
            // string, so null against u"" compares equal.
            const std::u16string_view a =
                i < std::size(texts) ? std::u16string_view(texts[i]) : u"";
            const std::u16string_view b =
                j < std::size(texts) ? std::u16string_view(texts[j]) : u"";
            // char16_t is unsigned, so u8000 sorts above u7fff, and the high surrogate that starts
            // U+1F600 sorts below ufffd.
            EXPECT_EQ(compareText(blocks[i], blocks[j]), sign(a.compare(b))) << i << " " << j;
            EXPECT_EQ(sameText(blocks[i], blocks[j]), a == b) << i << " " << j;
        }
    }
    // blocks[3] is "ab"; the shared pointer is released here and the original in the loop below,
    // and the pool must come back to zero bytes after both.
    char16_t* shared = static_cast<char16_t*>(pool.share(blocks[3]));
    EXPECT_EQ(compareText(shared, blocks[3]), 0);
    EXPECT_TRUE(sameText(shared, blocks[3]));
    pool.release(shared);
    for (char16_t* block : blocks)
        pool.release(block);
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

// The rows show seven significant digits, a trailing point on whole results, and a signed exponent
// of three digits; fixed form is used while the decimal exponent lies between -1 and 6.
TEST(FloatToText, WritesSevenDigitsAsTheTargetPlatformDoes) {
    const struct {
        float value;
        const char* text;
    } rows[] = {
        {2.5f, "2.5"},
        {3.0f, "3."},
        {0.0f, "0."},
        {-0.25f, "-0.25"},
        {0.1f, "0.1"},
        {0.05f, "5.e-002"},
        {1234567.0f, "1234567."},
        {12345678.0f, "1.234568e+007"},
        {1e10f, "1.e+010"},
        {3.1415927f, "3.141593"},
        {9999999.0f, "9999999."},
        {99999999.0f, "1.e+008"},  // rounding carries into a new exponent
        {0.99999999f, "1."},
        {0.12345678f, "0.1234568"},
        {-1e-5f, "-1.e-005"},
        {1e38f, "1.e+038"},
        {100.0f, "100."},
    };
    // For 12345678 the exponent is 7, outside fixed form, so the seven digits round to 1.234568
    // with +007; 0.05 has exponent -2 and already prints as 5.e-002, while 0.1 at -1 stays fixed.
    for (const auto& row : rows)
        EXPECT_EQ(floatToText(row.value), row.text) << row.value;
}

// Infinities keep their sign; only a quiet NaN is checked.
TEST(FloatToText, NamesTheValuesWithoutDigits) {
    EXPECT_EQ(floatToText(std::numeric_limits<float>::infinity()), "1.#INF");
    EXPECT_EQ(floatToText(-std::numeric_limits<float>::infinity()), "-1.#INF");
    EXPECT_EQ(floatToText(std::numeric_limits<float>::quiet_NaN()), "1.#QNAN");
}

// Leading whitespace and one sign are skipped, and digits are read up to the first non-digit;
// out-of-range values saturate. "- 5" gives 0 because the space after the sign ends the number,
// and "0x1F" reads only the 0.
TEST(TextToInt, ReadsTheLeadingDecimalIntegerAsWtolDoes) {
    const struct {
        std::u16string_view text;
        std::int32_t value;
    } rows[] = {
        {u"12abc", 12},
        {u"abc", 0},
        {u" 42", 42},
        {u"\t\n-17x", -17},
        {u"+8", 8},
        {u"", 0},
        {u"- 5", 0},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
        {u"0x1F", 0},
    };
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit int
    // before the minus applies.
    for (const auto& row : rows)
        EXPECT_EQ(textToInt(row.text), row.value);
}

// An exponent counts only when digits follow it, so "1e" gives 1; a lone sign or point gives 0,
// and neither "inf" nor a hex prefix is recognised.
TEST(TextToFloat, ReadsADecimalNumberAsWcstodDoes) {
    const struct {
        std::u16string_view text;
        float value;
    } rows[] = {
        {u"2.5", 2.5f},    {u"  -1.5e2xyz", -150.0f},
        {u".5", 0.5f},     {u"7.", 7.0f},
        {u"abc", 0.0f},    {u"1e", 1.0f},
        {u"-", 0.0f},      {u".", 0.0f},
        {u"inf", 0.0f},    {u"0x10", 0.0f},
        {u"3e+2", 300.0f},
    };
    for (const auto& row : rows)
        EXPECT_EQ(textToFloat(row.text), row.value);
}

// 3e9 lies outside int32 in both directions, so the result clamps to the bounds; NaN maps to 0.
TEST(FloatToInt, TruncatesSaturatesAndMapsNanToZero) {
    EXPECT_EQ(floatToInt(2.75f), 2);
    EXPECT_EQ(floatToInt(-2.75f), -2);
    EXPECT_EQ(floatToInt(3e9f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(floatToInt(-3e9f), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(floatToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

// The block from duplicateText is handed to the value, and the tests free it only through
// releaseValue or truthOf.
Value fromText(MemoryPool& pool, std::u16string_view text) {
    return makeStringOwning(duplicateText(pool, text));
}

// Narrowing to char keeps the low byte, as in 300 → 44 (300 - 256), and floats are truncated
// first; 16777217 is 2^24+1, which float cannot hold. A string gives its first unit's low byte, so
// U+0141 → 0x41 = 65, and an empty string gives 0.
TEST(ConvertValue, FollowsTheConversionTable) {
    MemoryPool pool;
    const struct {
        Value (*make)(MemoryPool&);
        Tag to;
        const char* expected;
    } rows[] = {
        {[](MemoryPool&) { return makeInt(300); }, Tag::Char, "char 44"},
        {[](MemoryPool&) { return makeInt(-1); }, Tag::Float, "float -1."},
        {[](MemoryPool&) { return makeInt(16777217); }, Tag::Float, "float 1.677722e+007"},
        {[](MemoryPool&) { return makeInt(-1234567890); }, Tag::String, "string \"-1234567890\""},
        {[](MemoryPool&) { return makeChar(-1); }, Tag::Int, "int -1"},
        {[](MemoryPool&) { return makeChar(-3); }, Tag::Float, "float -3."},
        {[](MemoryPool&) { return makeChar(65); }, Tag::String, "string \"A\""},
        {[](MemoryPool&) { return makeFloat(2.75f); }, Tag::Int, "int 2"},
        {[](MemoryPool&) { return makeFloat(-2.75f); }, Tag::Int, "int -2"},
        {[](MemoryPool&) { return makeFloat(300.0f); }, Tag::Char, "char 44"},
        {[](MemoryPool&) { return makeFloat(0.05f); }, Tag::String, "string \"5.e-002\""},
        {[](MemoryPool& p) { return fromText(p, u"12abc"); }, Tag::Int, "int 12"},
        {[](MemoryPool& p) { return fromText(p, u"A"); }, Tag::Char, "char 65"},
        {[](MemoryPool& p) { return fromText(p, u"\u0141"); }, Tag::Char, "char 65"},
        {[](MemoryPool& p) { return fromText(p, u""); }, Tag::Char, "char 0"},
        {[](MemoryPool& p) { return fromText(p, u"1.5"); }, Tag::Float, "float 1.5"},
        {[](MemoryPool&) { return makeNullString(); }, Tag::Int, "int 0"},
        {[](MemoryPool&) { return makeNone(); }, Tag::String, "string \"0\""},
        {[](MemoryPool&) { return makeInt(7); }, Tag::Int, "int 7"},
    };
    for (const auto& row : rows) {
        Value v = row.make(pool);
        // convertValue rewrites v in place; describe then shows the new tag and value.
        ASSERT_TRUE(convertValue(pool, v, row.to));
        EXPECT_EQ(describe(v), row.expected);
        releaseValue(pool, v);
    }
    // A string converted to another type must give its block back, so after each row's value is
    // released the pool is empty.
    EXPECT_EQ(pool.bytesInUse(), 0u) << "a string converted away was not released";
}

TEST(ConvertValue, CharMinusOneBecomesUFFFF) {
    MemoryPool pool;
    Value v = makeChar(-1);
    ASSERT_TRUE(convertValue(pool, v, Tag::String));
    // The char -1 is taken as one 16-bit unit, so the string is the single unit FFFF rather than
    // the digits "-1".
    EXPECT_EQ(asText(v), std::u16string_view(u"\uFFFF"));
    releaseValue(pool, v);
}

TEST(ConvertValue, FailsWhenThePoolRefusesTheString) {
    // Built as MemoryPool(1), the pool refuses the text's block, and convertValue must report that
    // by returning false.
    MemoryPool pool(1);
    Value v = makeInt(12345);
    EXPECT_FALSE(convertValue(pool, v, Tag::String));
}

// A string is true when it is non-empty, so "0" and " " are true; -0.0f is false like 0.0f, and
// even 1e-30 is true.
TEST(Truth, FollowsTheTruthRuleAndReleasesStrings) {
    MemoryPool pool;
    const struct {
        Value (*make)(MemoryPool&);
        bool truth;
    } rows[] = {
        {[](MemoryPool&) { return makeInt(0); }, false},
        {[](MemoryPool&) { return makeInt(-5); }, true},
        {[](MemoryPool&) { return makeChar(0); }, false},
        {[](MemoryPool&) { return makeChar(-128); }, true},
        {[](MemoryPool&) { return makeFloat(0.0f); }, false},
        {[](MemoryPool&) { return makeFloat(-0.0f); }, false},
        {[](MemoryPool&) { return makeFloat(1e-30f); }, true},
        {[](MemoryPool& p) { return fromText(p, u""); }, false},
        {[](MemoryPool& p) { return fromText(p, u"0"); }, true},
        {[](MemoryPool& p) { return fromText(p, u" "); }, true},
        {[](MemoryPool&) { return makeNullString(); }, false},
        {[](MemoryPool&) { return makeNone(); }, false},
    };
    for (const auto& row : rows) {
        Value v = row.make(pool);
        EXPECT_EQ(truthOf(pool, v), row.truth) << describe(v);
    }
    // No releaseValue follows truthOf, yet no bytes may remain, so truthOf must release the string
    // it tests.
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST(Value, IsSixteenBytesAndNullDiffersFromEmpty) {
    MemoryPool pool;
    EXPECT_EQ(sizeof(Value), 16u);
    Value empty = fromText(pool, u"");
    EXPECT_FALSE(isNullString(empty));
    EXPECT_TRUE(isNullString(makeNullString()));
    // isNullString tells the two apart, while asText reads the null string as the same empty text.
    EXPECT_EQ(asText(makeNullString()), asText(empty));
    releaseValue(pool, empty);
}

}  // namespace
}  // namespace zintra::test
