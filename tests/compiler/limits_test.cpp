// Limits of the applet format become compile errors with their cause, and no input, however
// long or strange, crashes the compiler or makes it loop.
#include <gtest/gtest.h>

#include <random>

#include "compile_helper.h"
#include "compiler/compile_error.h"

namespace zintra {
namespace {

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Checking the comment's sum: 7 + 9 × 7,280 + 5 + 4 = 65,536. The bound is inclusive, so a program
// of exactly 65,536 bytes compiles.
TEST(Limits, CodeMayFillAllOf65536BytesButNotMore) {
    // 7 bytes before the body, 9 per assignment, 5 for "-x;" and 4 for the end: 65,536.
    const std::string full = "int x;\nmain() {\n" + repeat("x = 1;\n", 7280) + "-x;\n}\n";
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(test::u16(full), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
    EXPECT_EQ(compiler.tables().code.length(), 65536u);

    const std::string over = "int x;\nmain() {\n" + repeat("x = 1;\n", 7280) + "-x; x; x;\n}\n";
    ASSERT_EQ(compiler.compileText(test::u16(over), "t.zn"), CompileStatus::CompileFailed);
    EXPECT_EQ(compiler.errorText(),
              "Error:(7283) code too large: more than 65,536 bytes (code addresses are 16 bits)");
}

TEST(Limits, StringsMustStartWithinSixteenBitOffsets) {
    const std::string literal = "\"" + std::string(250, 's') + "\";\n";
    // Each literal takes 251 entries, 250 characters plus a terminator. Literal k therefore starts
    // at 1 + 251 × (k − 1): the 262nd starts at 65,512 and still fits.
    Compiler compiler;
    const std::string source = "main() {\n" + repeat(literal, 300) + "}";
    ASSERT_EQ(compiler.compileText(test::u16(source), "t.zn"), CompileStatus::CompileFailed);
    // offsets 1, 252, ...: the 263rd literal, on line 264, would start at 65,763
    EXPECT_EQ(compiler.errorText(),
              "Error:(264) too many string constants: the string table is addressed by 16-bit "
              "offsets");
}

TEST(Limits, FloatIndexesAndLabelsStopAt65536) {
    // The code limit comes first in any source, so these are checked on the tables themselves.
    ConstantTables constants;
    // Exactly 65,536 floats are accepted, and the next addFloat throws TableLimit; labels follow
    // the same count.
    for (int i = 0; i < 65536; ++i)
        constants.addFloat(1.0f);
    EXPECT_THROW(constants.addFloat(1.0f), TableLimit);
    CodeBuffer code;
    for (int i = 0; i < 65536; ++i)
        code.newLabel();
    EXPECT_THROW(code.newLabel(), TableLimit);
}

// Holds a source and the complete errorText it must produce, line prefix included.
struct LimitCase {
    std::string source;
    std::string error;
};

class LimitErrors : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitErrors, AreReportedWithTheirCause) {
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(test::u16(GetParam().source), "t.zn"),
              CompileStatus::CompileFailed);
    EXPECT_EQ(compiler.errorText(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitErrors,
    testing::Values(
        LimitCase{"f(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j,\n"
                  "  int k, int l) {}",
                  "Error:(2) too many parameters: a function takes at most 11"},
        LimitCase{"int big[70000]; int after;\nmain() { big[69999] = 1; after = 1; }",
                  "Error:(2) global variable at cell 70000 is out of reach: cell operands are 16 "
                  "bits"},
        LimitCase{"main() { int big[65534]; int past; past = 1; }",
                  "Error:(1) local variable at frame cell 65536 is out of reach: cell operands "
                  "are 16 bits"},
        LimitCase{"main() { int big[70000];\n}",
                  "Error:(2) too many local cells in one function (70000): PopN's operand is 16 "
                  "bits"},
        LimitCase{"int a[2147483647]; int b;\nmain() {}",
                  "Error:(1) too many global cells: the applet counts them in 32 bits"},
        LimitCase{"main() { " + repeat("(", 300) + "1" + repeat(")", 300) + "; }",
                  "Error:(1) nested too deeply: at most 256 levels of statements and "
                  "expressions"},
        LimitCase{"main() { " + repeat("{", 300) + repeat("}", 300) + " }",
                  "Error:(1) nested too deeply: at most 256 levels of statements and "
                  "expressions"},
        LimitCase{"main() { " + repeat("(int)", 300) + "1; }",
                  "Error:(1) nested too deeply: at most 256 levels of statements and "
                  "expressions"}));

// These pass at the edge: 11 parameters and 200 nested parentheses compile, with one Compiler
// reused for both.
TEST(Limits, ElevenParametersAndDeepButBoundedNestingCompile) {
    Compiler compiler;
    EXPECT_EQ(compiler.compileText(
                  u"f(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, "
                  u"string k) {} main() {}",
                  "t.zn"),
              CompileStatus::Success);
    const std::string nested = "main() { " + repeat("(", 200) + "1" + repeat(")", 200) + "; }";
    EXPECT_EQ(compiler.compileText(test::u16(nested), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
}

// Random text built from the language's own pieces, and random characters: every compile
// must end, with success or an error, and never crash.
TEST(Robustness, ArbitraryInputEndsInSuccessOrAnError) {
    // Some pieces open a comment, string or character literal without closing it. Others, "?" and
    // "|", are ones the lexer rejects.
    const std::vector<std::string> pieces = {
        "main",  "(",      ")",       "{",      "}",      "[",     "]",        ";",  ",",   "int",
        "char",  "float",  "string",  "x",      "y",      "=",     "==",       "+",  "-",   "++",
        "--",    "*",      "/",       "%",      "!",      "&&",    "||",       "<",  ">=",  "if",
        "else",  "while",  "do",      "for",    "return", "break", "continue", "1",  "2.5", "'c'",
        "\"s\"", "define", "include", "-3",     "#",      "\n",    "/*",       "*/", "0x",  "\\",
        "puts",  "'",      "\"",      "static", "?",      "|",     "&"};
    // A fixed seed gives every run the same 3,000 sources, so a failure repeats.
    std::mt19937 random(1975);
    Compiler compiler;
    int successes = 0;
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string source;
        // Each source has 0 to 59 pieces. About one in eight draws is a random byte from 0 to 127
        // instead of a piece.
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            if (random() % 8 == 0)
                source += static_cast<char>(random() % 128);
            else
                source += pieces[random() % pieces.size()] + " ";
        }
        // Even rounds start inside an open main body, so statement and expression parsing are
        // reached, not only top-level declarations.
        if (round % 2 == 0) source = "int x, y; main() { " + source;
        const CompileStatus status = compiler.compileText(test::u16(source), "fuzz.zn");
        if (status == CompileStatus::Success) ++successes;
        if (status == CompileStatus::CompileFailed) {
            ++failures;
            EXPECT_FALSE(compiler.errorText().empty());
        }
    }
    // A status other than Success or CompileFailed would break this sum. The failure count guards
    // against inputs that never reach an error path.
    EXPECT_EQ(successes + failures, 3000);
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace zintra
