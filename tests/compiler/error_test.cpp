// Every compile error message with the line it is reported at.
#include <gtest/gtest.h>

#include "compile_helper.h"

namespace zintra {
namespace {

struct ErrorCase {
    std::string source;
    int line;
    std::string message;
};

class CompileErrors : public testing::TestWithParam<ErrorCase> {};

// Each case is checked in five ways: the status, errorNumber, the raw message, the formatted
// errorText, and the file name that was passed to compileText.
TEST_P(CompileErrors, StopTheCompileWithTheirLineAndMessage) {
    const ErrorCase& c = GetParam();
    Compiler compiler;
    // This uses ASSERT because a compile that succeeds leaves no error to inspect. Streaming the
    // source into the failure message identifies the failing case among the instantiations below.
    ASSERT_EQ(compiler.compileText(test::u16(c.source), "t.zn"), CompileStatus::CompileFailed)
        << c.source;
    EXPECT_EQ(compiler.errorNumber(), c.line) << c.source;
    EXPECT_EQ(compiler.error()->message, c.message) << c.source;
    EXPECT_EQ(compiler.errorText(), "Error:(" + std::to_string(c.line) + ") " + c.message);
    EXPECT_EQ(compiler.error()->file, "t.zn");
}

// This 256-character literal body ends in "string constant too long" when the literal is closed.
// When the quote is left open to the end of the text, it ends in "; expected" instead.
const std::string k256(256, 'w');

INSTANTIATE_TEST_SUITE_P(
    Lexer, CompileErrors,
    testing::Values(ErrorCase{"main() {}\ndefine X", 2, "unexpected end of file"},
                    ErrorCase{"define X -" + std::string(253, 'a') + "\nmain() {}", 1,
                              "define string too long"},
                    ErrorCase{"\nint abcdefghijklmnopqrstuvwxyz012345;", 2, "identifier too long"},
                    ErrorCase{"main() {\n 12345678901234567890123456789012; }", 2,
                              "numeric constant too long"},
                    ErrorCase{"main() {\n 1 | 2; }", 2, "syntax error after '|'"},
                    ErrorCase{"main() {\n\n .5; }", 3, "lexical error"},
                    ErrorCase{"main() { int x; x = 1 ? 2 : 3; }", 1, "lexical error"},
                    ErrorCase{"main() {\n \"" + k256 + "\"; }", 2, "string constant too long"},
                    ErrorCase{"main() {\n \"" + k256, 2, "; expected"},
                    ErrorCase{"define L \"abcdefghijklmnopqrstuvwxyz0123\"\nmain() { L; }", 2,
                              "identifier too long"}));

// Call arity gives different messages. f(1,) and f() report "too few parameters", but f(1) reports
// ", expected or missing DEFINE value", and a third argument reports ") expected". The lexer reads
// "+=" and "&" as tokens, yet here both stop at "; expected", as does a chained comparison.
INSTANTIATE_TEST_SUITE_P(
    Expressions, CompileErrors,
    testing::Values(ErrorCase{"main() {\n  g(); }\ng() {}", 2, "undeclared identifier"},
                    ErrorCase{"f(int a, int b) {}\nmain() { f(1,); }", 2, "too few parameters"},
                    ErrorCase{"f(int a, int b) {}\nmain() { f(); }", 2, "too few parameters"},
                    ErrorCase{"f(int a, int b) {}\nmain() { f(1); }", 2,
                              ", expected or missing DEFINE value"},
                    ErrorCase{"f(int a, int b) {}\nmain() { f(1, 2, 3); }", 2, ") expected"},
                    ErrorCase{"main() { ReadFile(\"a\", 1, 2); }", 1, ") expected"},
                    ErrorCase{"main() { puts(); }", 1, "too few parameters"},
                    ErrorCase{"f() {}\nmain() { f; }", 2, "syntax error "},
                    ErrorCase{"main() { int x;\n - -x; }", 2, "confused in expression"},
                    ErrorCase{"main() { int x; !-x; }", 1, "confused in expression"},
                    ErrorCase{"main() { int x;\n x = 1;\n int y; }", 3, "confused in expression"},
                    ErrorCase{"main() {\n 3++; }", 2, "attempt to inc/dec constant"},
                    ErrorCase{"main() { int x; ++(x + 1); }", 1, "attempt to inc/dec constant"},
                    ErrorCase{"main() {\n 3 = x; }", 2, "illegal assignment"},
                    ErrorCase{"main() {\n 3 = 1; }", 2, "illegal assignment"},
                    ErrorCase{"main() { int x; x + 1 = 2; }", 1, "illegal assignment"},
                    ErrorCase{"main() { int x; x++ = 2; }", 1, "illegal assignment"},
                    ErrorCase{"main() { int x; 524288 = 2; }", 1, "illegal assignment"},
                    ErrorCase{"main() { int x; x = ; }", 1, "expression required"},
                    ErrorCase{"int a[2]; main() { a[]; }", 1, "expression required"},
                    ErrorCase{"int a[2]; main() { a[1; }", 1, "] expected"},
                    ErrorCase{"main() { int a, b, c;\n a < b < c; }", 2, "; expected"},
                    ErrorCase{"main() { int x; x += 1; }", 1, "; expected"},
                    ErrorCase{"main() { int x; x & 1; }", 1, "; expected"},
                    ErrorCase{"int x; main() { x(1); }", 1, "; expected"}));

// static is a keyword token, yet "static int x" still reports "Unknown data type". Initializers in
// declarations are not accepted. A declaration after a statement is reported on its own line as
// "confused in expression". A missing main is reported at line -1, both for text with other
// declarations and for empty text.
INSTANTIATE_TEST_SUITE_P(
    Statements, CompileErrors,
    testing::Values(ErrorCase{"\n5;", 2, "Unknown data type"},
                    ErrorCase{"static int x;", 1, "Unknown data type"},
                    ErrorCase{"int 5;", 1, "missing identifier"},
                    ErrorCase{"int a[x];", 1, "constant integer expected"},
                    ErrorCase{"int a[2.0];", 1, "constant integer expected"},
                    ErrorCase{"int a, 5;", 1, "identifier expected"},
                    ErrorCase{"int x = 1;", 1, ", expected or missing DEFINE value"},
                    ErrorCase{"f(int) {}", 1, "identifier expected"},
                    ErrorCase{"main() { int ; }", 1, "identifier expected"},
                    ErrorCase{"f(x) {}", 1, "type expected"},
                    ErrorCase{"f(int a int b) {}", 1, ", expected or missing DEFINE value"},
                    ErrorCase{"main()\nx", 2, "syntax error "},
                    ErrorCase{"main() { do ; (1); }", 1, "syntax error "},
                    ErrorCase{"main() { if 1; }", 1, "syntax error "},
                    ErrorCase{"main() {\n break; }", 2, "break without loop"},
                    ErrorCase{"main() { if (1) continue; }", 1, "continue without loop"},
                    ErrorCase{"main() { while (1) {} break; }", 1, "break without loop"},
                    ErrorCase{"main() {", 1, "confused in expression"},
                    ErrorCase{"int x;\nf() {}", -1, "file contains no 'main' function"},
                    ErrorCase{"", -1, "file contains no 'main' function"}));

INSTANTIATE_TEST_SUITE_P(
    IncludeAndDefine, CompileErrors,
    testing::Values(ErrorCase{"include x", 1, "include requires a file name"},
                    ErrorCase{"\n\ninclude \"no such file.zn\"", 3,
                              "Unable to load include file 'no such file.zn'"},
                    ErrorCase{"\n\ndefine 5 x", 2, "define requires a identifier name"},
                    ErrorCase{"define N 5\ndefine N 6", 1, "define requires a identifier name"},
                    ErrorCase{"define S \"s\"\n\ndefine S 6", 2,
                              "define requires a identifier name"},
                    ErrorCase{"define int 5", 0, "define requires a identifier name"},
                    ErrorCase{"define N - 5\nmain() {}", 1, "Unknown data type"},
                    ErrorCase{"define N -3\nint a[N];", 2, "array size below 0"}));

}  // namespace
}  // namespace zintra
