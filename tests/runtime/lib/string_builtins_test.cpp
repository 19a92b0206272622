// The string built-ins, called as an applet calls them: tables of arguments and results, the
// out-of-range rule, the sign extension of chars, the Unicode classes and case mapping, and who
// owns which string.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/runtime/lib/value_builtins_harness.h"

namespace zintra::test {
namespace {

struct Case {
    const char* builtin;
    std::vector<Datum> arguments;
    Datum expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.builtin << "(";
    for (const Datum& a : c.arguments) {
        PrintTo(a, out);
        *out << "; ";
    }
    *out << ")";
}

std::int8_t ch(char c) {
    return static_cast<std::int8_t>(c);
}
std::int8_t ch(int code) {
    return static_cast<std::int8_t>(code);
}

class StringResult : public ::testing::TestWithParam<Case> {};

TEST_P(StringResult, IsExactly) {
    const Case& c = GetParam();
    EXPECT_EQ(resultOf(c.builtin, c.arguments), c.expected);
}

// The cases the built-ins define, with their result types.
INSTANTIATE_TEST_SUITE_P(
    Defined, StringResult,
    ::testing::Values(
        Case{"strlen", {u""}, 0}, Case{"strlen", {u"abc"}, 3},
        Case{"strlen", {u"a\U00010400"}, 3},  // a surrogate pair counts as two characters
        Case{"strupr", {u"Hello, World 1"}, u"HELLO, WORLD 1"},
        Case{"strlwr", {u"Hello, World 1"}, u"hello, world 1"}, Case{"strupr", {u""}, u""},
        Case{"strleft", {u"abc", 5}, u"abc"}, Case{"strleft", {u"abc", 0}, u""},
        Case{"strleft", {u"abc", 2}, u"ab"}, Case{"strleft", {u"abc", 3}, u"abc"},
        Case{"strright", {u"abc", 5}, u"abc"}, Case{"strright", {u"abc", 0}, u""},
        Case{"strright", {u"abc", 2}, u"bc"}, Case{"strright", {u"abc", 3}, u"abc"},
        Case{"strmid", {u"abcdef", 2, 3}, u"cde"}, Case{"strmid", {u"abcdef", 4, 10}, u"ef"},
        Case{"strmid", {u"abc", 3, 2}, u""}, Case{"strmid", {u"abc", 1, 0}, u""},
        Case{"strmid", {u"abc", 0, 3}, u"abc"}, Case{"strrvrs", {u""}, u""},
        Case{"strrvrs", {u"abc"}, u"cba"}, Case{"strrvrs", {u"a"}, u"a"},
        Case{"strspn", {u"aab1", u"ab"}, 3}, Case{"strspn", {u"aab1", u""}, 0},
        Case{"strspn", {u"", u"ab"}, 0}, Case{"strspn", {u"abcabc", u"cba"}, 6},
        Case{"strspn", {u"xab", u"ab"}, 0}, Case{"strgetc", {u"Hello", 1}, ch('e')},
        Case{"strgetc", {u"Hello", 4}, ch('o')}, Case{"strsetc", {u"Hello", 0, ch('J')}, u"Jello"},
        Case{"strsetc", {u"Hello", 4, ch('!')}, u"Hell!"},
        // A char 0 ends the string where it is stored.
        Case{"strsetc", {u"Hello", 2, ch(0)}, u"He"}, Case{"strchr", {u"banana", ch('a')}, 1},
        Case{"strrchr", {u"banana", ch('a')}, 5}, Case{"strchr", {u"banana", ch('b')}, 0},
        Case{"strrchr", {u"banana", ch('b')}, 0}, Case{"strchr", {u"banana", ch('x')}, -1},
        Case{"strrchr", {u"banana", ch('x')}, -1}, Case{"strchr", {u"", ch('a')}, -1},
        Case{"strrchr", {u"", ch('a')}, -1},
        // The terminator is not searched.
        Case{"strchr", {u"abc", ch(0)}, -1}, Case{"strrchr", {u"abc", ch(0)}, -1},
        Case{"isupper", {ch('A')}, 1}, Case{"isupper", {ch('a')}, 0}, Case{"islower", {ch('a')}, 2},
        Case{"islower", {ch('A')}, 0}, Case{"isalpha", {ch('A')}, 257},
        Case{"isalpha", {ch('a')}, 258}, Case{"isalpha", {ch('7')}, 0},
        Case{"isalphanum", {ch('7')}, 4}, Case{"isalphanum", {ch('A')}, 257},
        Case{"isalphanum", {ch('z')}, 258}, Case{"isalpha", {ch(' ')}, 0},
        Case{"isalphanum", {ch(' ')}, 0}, Case{"isupper", {ch(' ')}, 0},
        Case{"islower", {ch(' ')}, 0}, Case{"isupper", {ch('7')}, 0}, Case{"islower", {ch('7')}, 0},
        Case{"isalpha", {ch(0)}, 0}, Case{"isalphanum", {ch('_')}, 0}));

// Indexes and counts the built-ins leave open: the range they name is clamped to the string,
// so what lies outside is simply not there; an index outside gives the char 0 (strgetc) or
// changes nothing (strsetc). 64-bit arithmetic keeps the extremes from wrapping around.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, StringResult,
    ::testing::Values(
        Case{"strleft", {u"abc", -1}, u""}, Case{"strleft", {u"abc", INT_MIN}, u""},
        Case{"strleft", {u"abc", INT_MAX}, u"abc"}, Case{"strleft", {u"", 3}, u""},
        Case{"strright", {u"abc", -1}, u""}, Case{"strright", {u"abc", INT_MIN}, u""},
        Case{"strright", {u"abc", INT_MAX}, u"abc"}, Case{"strright", {u"", 3}, u""},
        Case{"strmid", {u"abc", 1, -1}, u""}, Case{"strmid", {u"abc", 4, 1}, u""},
        Case{"strmid", {u"abc", 100, 5}, u""}, Case{"strmid", {u"abcdef", -2, 3}, u"a"},
        Case{"strmid", {u"abc", -5, 2}, u""}, Case{"strmid", {u"abc", -1, 100}, u"abc"},
        Case{"strmid", {u"abcdef", 1, INT_MAX}, u"bcdef"},
        Case{"strmid", {u"abc", INT_MAX, INT_MAX}, u""},
        Case{"strmid", {u"abc", INT_MIN, INT_MAX}, u""},
        Case{"strmid", {u"abc", INT_MIN, INT_MIN}, u""}, Case{"strgetc", {u"Hello", 5}, ch(0)},
        Case{"strgetc", {u"Hello", -1}, ch(0)}, Case{"strgetc", {u"", 0}, ch(0)},
        Case{"strgetc", {u"Hello", INT_MIN}, ch(0)},
        Case{"strsetc", {u"Hello", 5, ch('x')}, u"Hello"},
        Case{"strsetc", {u"Hello", -1, ch('x')}, u"Hello"}, Case{"strsetc", {u"", 0, ch('x')}, u""},
        Case{"strsetc", {u"Hello", INT_MAX, ch('x')}, u"Hello"}));

// A char with a code of 128 or more is negative: turned into a character it is sign-extended to
// U+FF80..U+FFFF; a character turned into a char keeps its low 8 bits. A zero-extending
// implementation would give U+0080..U+00FF instead and fail every row here.
INSTANTIATE_TEST_SUITE_P(
    SignExtension, StringResult,
    ::testing::Values(
        Case{"strsetc", {u"Hi", 1, ch(-128)}, u"H\xFF80"},
        Case{"strsetc", {u"Hi", 0, ch(-1)}, u"\xFFFFi"},
        Case{"strsetc", {u"Hi", 0, ch(0xE9)}, u"\xFFE9i"},
        Case{"strchr", {u"\xFF80\x0080", ch(-128)}, -1},
        Case{"strrchr", {u"\xFF80\x0080", ch(-128)}, -1},
        Case{"strchr", {u"\xFFFF\x00FF", ch(-1)}, -1}, Case{"strgetc", {u"\x00E9", 0}, ch(-23)},
        Case{"strgetc", {u"\x0141", 0}, ch('A')}, Case{"strgetc", {u"\xFF80", 0}, ch(-128)},
        // U+FF80 is a halfwidth katakana letter (alphabetic, no case); U+0080 would be a
        // control character. U+FFE9 is an arrow; U+00E9 would be the letter e acute.
        Case{"isalpha", {ch(-128)}, 256}, Case{"isalphanum", {ch(-128)}, 256},
        Case{"isupper", {ch(-128)}, 0}, Case{"isalpha", {ch(0xE9)}, 0},
        Case{"islower", {ch(0xE9)}, 0}, Case{"isalpha", {ch(-1)}, 0}));

// Beyond ASCII the C library's Unicode tables answer, the same table for classes and case.
INSTANTIATE_TEST_SUITE_P(
    Unicode, StringResult,
    ::testing::Values(Case{"strupr",
                           {u"\u00E9t\u00E9 \u03C3\u03BF\u03C6\u03CC\u03C2"},
                           u"\u00C9T\u00C9 \u03A3\u039F\u03A6\u038C\u03A3"},
                      Case{"strlwr", {u"\u00C0\u03A3\u0416"}, u"\u00E0\u03C3\u0436"},
                      // Mappings that would change the length are not applied: sharp s stays, and
                      // the dotted capital I lowers to a plain i by the simple mapping.
                      Case{"strupr", {u"stra\u00DFe"}, u"STRA\u00DFE"},
                      Case{"strlwr", {u"\u0130"}, u"i"},
                      // Letters beyond the BMP change case as the surrogate pair they are.
                      Case{"strupr", {u"\U00010428x"}, u"\U00010400X"},
                      Case{"strlwr", {u"\U00010400X"}, u"\U00010428x"},
                      // A lone surrogate and characters without case are copied unchanged.
                      Case{"strupr", {u"\xD801z\xDC00"}, u"\xD801Z\xDC00"},
                      Case{"strlwr", {u"\x4E2D\x6587 123"}, u"\x4E2D\x6587 123"},
                      // strrvrs reverses 16-bit characters and so splits a surrogate pair.
                      Case{"strrvrs", {u"a\U00010400"}, u"\xDC00\xD801\x0061"}));

// strncmp defines only the sign of its result.
struct OrderCase {
    std::u16string a;
    std::u16string b;
    std::int32_t n;
    int sign;
};

class StrncmpOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(StrncmpOrder, HasTheSign) {
    const OrderCase& c = GetParam();
    const Datum result = resultOf("strncmp", {c.a, c.b, c.n});
    ASSERT_TRUE(std::holds_alternative<std::int32_t>(result));
    const std::int32_t value = std::get<std::int32_t>(result);
    EXPECT_EQ((value > 0) - (value < 0), c.sign);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrncmpOrder,
    ::testing::Values(
        OrderCase{u"abc", u"abd", 2, 0}, OrderCase{u"abc", u"abd", 3, -1},
        OrderCase{u"abd", u"abc", 3, 1}, OrderCase{u"ab", u"abc", 3, -1},
        OrderCase{u"abc", u"ab", 3, 1}, OrderCase{u"ab", u"abc", 2, 0}, OrderCase{u"x", u"y", 0, 0},
        OrderCase{u"x", u"y", -1, 0}, OrderCase{u"x", u"y", INT_MIN, 0},
        OrderCase{u"abc", u"abc", INT_MAX, 0}, OrderCase{u"", u"", 5, 0},
        OrderCase{u"", u"a", 1, -1},
        // Case-sensitive, by code: B (0x42) is below a (0x61).
        OrderCase{u"B", u"a", 1, -1}, OrderCase{u"\u00E9", u"\u00C9", 1, 1},
        // Unsigned 16-bit codes: U+FF80 is above a, though negative as a signed 16-bit number.
        OrderCase{u"\xFF80", u"a", 1, 1}, OrderCase{u"a", u"\xFFFF", 1, -1}));

// The built-ins that change text work on their own copy: the variable passed keeps its text.
TEST(StringOwnership, VariablePassedKeepsItsText) {
    for (const char* builtin : {"strupr", "strlwr", "strrvrs", "strsetc"}) {
        AppletAssembler applet;
        applet.addGlobal(ValueType::String);  // the variable
        applet.addGlobal(ValueType::String);  // the result
        applet.op(Op::CString, applet.addString(u"Hello")).op(Op::SetG, 0).op(Op::Pop);
        applet.op(Op::GetG, 0);
        if (std::string(builtin) == "strsetc") applet.op(Op::CInt, 0).op(Op::CChar, 'J');
        applet.op(Op::CallBI, builtinRow(builtin)).op(Op::SetG, 1).op(Op::Pop).op(Op::Halt);

        LibraryRun run;
        EXPECT_EQ(run.run(applet), RunOutcome::Halted) << builtin;
        EXPECT_EQ(run.global(0), Datum{u"Hello"}) << builtin;
        EXPECT_NE(run.global(1), Datum{u"Hello"}) << builtin;
    }
}

// strsetc stores a negative char as U+FF80..U+FFFF, and strchr still cannot find it there.
TEST(StringSignExtension, StrchrNeverFindsWhatStrsetcStoredFromANegativeChar) {
    AppletAssembler applet;
    applet.addGlobal(ValueType::String);
    applet.addGlobal(ValueType::Int);
    applet.op(Op::CString, applet.addString(u"ab")).op(Op::CInt, 1).op(Op::CChar, -100);
    applet.op(Op::CallBI, builtinRow("strsetc")).op(Op::SetG, 0);
    applet.op(Op::CChar, -100).op(Op::CallBI, builtinRow("strchr")).op(Op::SetG, 1);
    applet.op(Op::Pop).op(Op::Halt);

    LibraryRun run;
    EXPECT_EQ(run.run(applet), RunOutcome::Halted);
    EXPECT_EQ(run.global(0), Datum{u"a\xFF9C"});
    EXPECT_EQ(run.global(1), Datum{-1});
}

// The null string (what regrstr gives for a value that is not there) reads as the empty string,
// and a string result made from it is a real empty string.
TEST(StringNullArgument, ReadsAsEmpty) {
    // The registry of the tests, never the user's, also when the program runs outside CTest.
    setenv("ZINTRA_REGISTRY", ZINTRA_BINARY_DIR "/test-registry.sqlite3", 0);
    struct Call {
        const char* builtin;
        std::vector<Datum> laterArguments;
        Datum expected;
    };
    const std::vector<Call> calls = {
        {"strlen", {}, 0},          {"strupr", {}, u""},
        {"strlwr", {}, u""},        {"strrvrs", {}, u""},
        {"strleft", {3}, u""},      {"strright", {3}, u""},
        {"strmid", {0, 3}, u""},    {"strsetc", {0, ch('x')}, u""},
        {"strgetc", {0}, ch(0)},    {"strchr", {ch('a')}, -1},
        {"strrchr", {ch('a')}, -1}, {"strspn", {u"a"}, 0},
        {"strncmp", {u"", 5}, 0},
    };
    for (const Call& c : calls) {
        AppletAssembler applet;
        applet.addGlobal(ValueType::Int);
        applet.addGlobal(ValueType::Int);
        applet.op(Op::CInt, 0).op(Op::CString, applet.addString(u"Software\\ZintraTests"));
        applet.op(Op::CString, applet.addString(u"no such value"));
        applet.op(Op::CallBI, builtinRow("regrstr")).op(Op::SetG, 1);
        for (const Datum& argument : c.laterArguments)
            pushConstant(applet, argument);
        applet.op(Op::CallBI, builtinRow(c.builtin)).op(Op::SetG, 0).op(Op::Pop).op(Op::Halt);

        LibraryRun run;
        EXPECT_EQ(run.run(applet), RunOutcome::Halted) << c.builtin;
        ASSERT_EQ(run.global(1), Datum{NullString{}}) << "regrstr no longer gives the null string";
        EXPECT_EQ(run.global(0), c.expected) << c.builtin;
    }
}

// Every string argument is released and every result is fresh: thousands of calls on a long
// text fit in a value pool that holds only a few dozen copies of it.
TEST(StringOwnership, ArgumentsAreReleased) {
    const std::u16string text(1000, u'x');  // 2 KB a copy
    struct Call {
        const char* builtin;
        std::vector<Datum> arguments;
    };
    const std::vector<Call> calls = {
        {"strlen", {text}},
        {"strupr", {text}},
        {"strlwr", {text}},
        {"strleft", {text, 500}},
        {"strright", {text, 500}},
        {"strmid", {text, 10, 500}},
        {"strrvrs", {text}},
        {"strspn", {text, text}},
        {"strncmp", {text, text, 1000}},
        {"strgetc", {text, 3}},
        {"strsetc", {text, 3, ch('y')}},
        {"strchr", {text, ch('y')}},
        {"strrchr", {text, ch('y')}},
    };
    for (const Call& c : calls) {
        AppletAssembler applet;
        for (int k = 0; k < 2000; ++k) {
            for (const Datum& argument : c.arguments)
                pushConstant(applet, argument);
            applet.op(Op::CallBI, builtinRow(c.builtin)).op(Op::Pop);
        }
        applet.op(Op::Halt);
        LibraryRun run;
        EXPECT_EQ(run.run(applet, 128 * 1024), RunOutcome::Halted) << c.builtin;
        EXPECT_TRUE(run.host.messages.empty()) << c.builtin;
    }
}

// A loop that reads a long string one character at a time with strgetc, as a text scanner
// does: translated into register operations and run instruction by instruction, the sum of the
// characters is the same, and no string is left behind.
TEST(StringScan, StrgetcOverALongStringAgreesTranslatedAndPlain) {
    std::u16string text;
    std::int32_t expected = 0;
    for (int i = 0; i < 2000; ++i) {
        text += static_cast<char16_t>(u'a' + i % 26);
        expected += 'a' + i % 26;
    }
    for (const bool translated : {true, false}) {
        AppletAssembler a;
        a.addGlobal(ValueType::Int);
        const auto literal = a.addString(text);
        const int test = a.newLabel();
        const int done = a.newLabel();
        a.op(Op::CString, literal).op(Op::CInt, 0).op(Op::CInt, 0);  // text, i, sum
        a.bind(test).op(Op::GetL, 1).op(Op::CInt, 2000).op(Op::LT).jump(Op::JmpZ, done);
        a.op(Op::GetL, 2).op(Op::GetL, 0).op(Op::GetL, 1);
        a.op(Op::CallBI, builtinRow("strgetc")).op(Op::Add).op(Op::SetL, 2).op(Op::Pop);
        a.op(Op::IncLB, 1).op(Op::Pop).jump(Op::Jmp, test);
        a.bind(done).op(Op::GetL, 2).op(Op::SetG, 0).op(Op::Pop);
        a.op(Op::PopN, 3).op(Op::Halt);
        LibraryRun run;
        EXPECT_EQ(run.run(a, 0, translated), RunOutcome::Halted);
        EXPECT_EQ(run.global(0), Datum{expected}) << (translated ? "translated" : "plain");
        EXPECT_EQ(run.machine->valuePool().bytesInUse(), 0u);
    }
}

}  // namespace
}  // namespace zintra::test
