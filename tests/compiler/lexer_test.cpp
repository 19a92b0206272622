// The lexer: token codes, numbers, literals and escapes, comments, define mode and expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "compile_helper.h"
#include "compiler/compile_error.h"
#include "compiler/lexer.h"

namespace zintra {
namespace {

// Renders the current token as kind:text for identifiers, strings and characters, as the value for
// numbers, and as "#" plus the numeric Token code for everything else. The expected strings below
// therefore spell operators and keywords as codes, such as #29 for '/'.
std::string describe(const Lexer& lexer) {
    const std::string text = utf16ToUtf8(lexer.text());
    char number[32];
    switch (lexer.token()) {
        case Token::Identifier:
            return "id:" + text;
        case Token::String:
            return "str:" + text;
        case Token::Character:
            return "chr:" + text;
        case Token::Integer:
            return "int:" + std::to_string(lexer.intValue());
        case Token::Float:
            // %g prints the shortest form: 1e5 becomes "100000" and "2." becomes "2".
            std::snprintf(number, sizeof number, "float:%g",
                          static_cast<double>(lexer.floatValue()));
            return number;
        default:
            return "#" + std::to_string(static_cast<int>(lexer.token()));
    }
}

// Every token up to the end of the text, space-separated.
std::string tokens(const std::string& source, const DefineTable& defines = {},
                   bool defineMode = false) {
    const std::u16string text = test::u16(source);
    Lexer lexer(defines);
    lexer.restart(text.c_str(), 0, 1, "t.zn");
    lexer.setDefineMode(defineMode);
    std::string out;
    // The loop stops at the first EndOfFile without calling next() again, because a call past that
    // point throws (see AskingPastTheEndIsAnError).
    for (lexer.next(); lexer.token() != Token::EndOfFile; lexer.next()) {
        if (!out.empty()) out += " ";
        out += describe(lexer);
    }
    return out;
}

struct LexCase {
    const char* source;
    const char* expected;
};

class LexerTokens : public testing::TestWithParam<LexCase> {};

TEST_P(LexerTokens, ReadsTheExpectedTokens) {
    EXPECT_EQ(tokens(GetParam().source), GetParam().expected) << GetParam().source;
}

// "1e-2" takes the sign into the exponent, but "1e+5" stops at 'e' and gives float 1, then '+' and
// 5. Digits followed by letters split into a number and an identifier. 32-bit overflow wraps, so
// 4294967295 reads as -1. An unknown escape drops its backslash, giving "ab" from "a\qb". The
// comment forms //, /$ and # run to the end of the line, so a "#include" line is skipped entirely.
// Keywords are case-sensitive, and "+++" is read as ++ then +.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexerTokens,
    testing::Values(
        LexCase{"a/b", "id:a #29 id:b"}, LexCase{"a//b", "id:a"}, LexCase{"a/$b", "id:a"},
        LexCase{"x # comment\ny", "id:x id:y"}, LexCase{"#include \"x\"\nz", "id:z"},
        LexCase{"/* a \n b */ c", "id:c"}, LexCase{"c /* open to the end", "id:c"},
        LexCase{"0x1F", "int:31"}, LexCase{"0x1e", "int:30"}, LexCase{"0XfF", "int:255"},
        LexCase{"1e5", "float:100000"}, LexCase{"2.", "float:2"},
        LexCase{"1e+5", "float:1 #27 int:5"}, LexCase{"1e-2", "float:0.01"},
        LexCase{"12ab", "int:12 id:ab"}, LexCase{"1.2.3", "float:1.2"},
        LexCase{"4294967295", "int:-1"}, LexCase{"0xFFFFFFFF", "int:-1"},
        LexCase{"\"a\\qb\"", "str:ab"}, LexCase{"\"\\x41\\x4g\"", "str:A@"},
        LexCase{"\"tab\\tnl\\n\\\\\\\"\\'\"", "str:tab\tnl\n\\\"'"}, LexCase{"'AB'", "chr:AB"},
        LexCase{"''", "chr:"}, LexCase{"\"two\nlines\" x", "str:two\nlines id:x"},
        LexCase{"\"open to the end", "str:open to the end"}, LexCase{"\"esc\\x4", "str:esc"},
        LexCase{"if else for while do return break continue static string int float char "
                "include define",
                "#10 #11 #12 #13 #14 #15 #16 #17 #5 #9 #6 #8 #7 #50 #51"},
        LexCase{"( ) { } [ ] ; , - + * / %", "#18 #19 #20 #21 #22 #23 #24 #25 #26 #27 #28 #29 #30"},
        LexCase{"& && || ! == != < <= > >=", "#31 #32 #33 #34 #35 #36 #37 #38 #39 #40"},
        LexCase{"= *= += -= /= %= ++ --", "#41 #42 #43 #44 #45 #46 #47 #48"},
        LexCase{"a+++b", "id:a #47 #27 id:b"}, LexCase{"If INT", "id:If id:INT"},
        LexCase{"größe _x1", "id:größe id:_x1"},
        LexCase{"abcdefghijklmnopqrstuvwxyz01234", "id:abcdefghijklmnopqrstuvwxyz01234"}));

// Reading a keyword does not replace text(). After "name int", the token is Int but text() still
// holds "name", so callers must not take a keyword's spelling from text().
TEST(Lexer, KeywordsLeaveTheTokenTextAsItWas) {
    const std::u16string text = u"name int";
    const DefineTable defines;
    Lexer lexer(defines);
    lexer.restart(text.c_str(), 0, 1, "t.zn");
    lexer.next();
    lexer.next();
    EXPECT_EQ(lexer.token(), Token::Int);
    EXPECT_EQ(lexer.text(), u"name");
}

TEST(Lexer, CountsLinesForEachToken) {
    const std::u16string text = u"a\n/* x\n y */ b # c\n\n  \"s\nt\" d";
    const DefineTable defines;
    Lexer lexer(defines);
    lexer.restart(text.c_str(), 0, 1, "t.zn");
    std::vector<int> lines;
    for (lexer.next(); lexer.token() != Token::EndOfFile; lexer.next())
        lines.push_back(lexer.tokenLine());
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 5, 5}));  // a newline inside a literal is not counted
}

// The first next() past the last token only yields EndOfFile. A further call throws CompileError,
// reported at the last line, which is 1 here.
TEST(Lexer, AskingPastTheEndIsAnError) {
    const std::u16string text = u"x";
    const DefineTable defines;
    Lexer lexer(defines);
    lexer.restart(text.c_str(), 0, 1, "t.zn");
    lexer.next();
    lexer.next();
    ASSERT_EQ(lexer.token(), Token::EndOfFile);
    try {
        lexer.next();
        FAIL() << "no error";
    } catch (const CompileError& e) {
        EXPECT_EQ(e.message, "unexpected end of file");
        EXPECT_EQ(e.line, 1);
    }
}

TEST(Lexer, DefineModeReadsAMinusAndWordCharactersAsOneString) {
    // In define mode, '-' joins any following word characters into one string, and a lone "-"
    // becomes str:-, while a digit without a minus stays an integer. Outside define mode, "-5" is
    // the minus token #26 followed by int 5.
    EXPECT_EQ(tokens("-5 -abc_d-e - 3", {}, true), "str:-5 str:-abc_d-e str:- int:3");
    EXPECT_EQ(tokens("-5", {}, false), "#26 int:5");
}

// Expansion depends on the shape of the value. "1e5" expands to int 1, keeping only its leading
// integer, and "0x10" to int 16. A value that is not a number, string or character, such as foo,
// leaves the name itself as an identifier.
TEST(Lexer, ExpandsDefinedNamesByTheKindOfTheirValue) {
    DefineTable defines;
    defines.add(u"N", u"-3");
    defines.add(u"E", u"1e5");
    defines.add(u"P", u"3.5");
    defines.add(u"H", u"0x10");
    defines.add(u"S", u"\"hi\"");
    defines.add(u"C", u"'x'");
    defines.add(u"I", u"foo");
    defines.add(u"N", u"7");  // a second define of a name: the first one counts
    EXPECT_EQ(tokens("N E P H S C I", defines), "int:-3 int:1 float:3.5 int:16 str:hi chr:x id:I");
}

// convertInteger reads an optional sign and then leading digits, stopping at the first other
// character, and returns 0 when there are no digits. convertFloat turns underflow into 0 and
// overflow into infinity, and gives 0 for "0x1.8".
TEST(Lexer, ConvertsNumbersAsTheOriginal) {
    EXPECT_EQ(convertInteger(u"-3"), -3);
    EXPECT_EQ(convertInteger(u"+12x"), 12);
    EXPECT_EQ(convertInteger(u"-abc"), 0);
    EXPECT_EQ(convertInteger(u"2147483648"), INT32_MIN);
    EXPECT_FLOAT_EQ(convertFloat(u"-2.5"), -2.5f);
    EXPECT_EQ(convertFloat(u"1e-400"), 0.0f);
    EXPECT_TRUE(std::isinf(convertFloat(u"1e40")));
    EXPECT_EQ(convertFloat(u"0x1.8"), 0.0f);
}

}  // namespace
}  // namespace zintra
