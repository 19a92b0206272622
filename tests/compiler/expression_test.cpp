// Expression code shapes: each statement compiled inside a fixed program, compared with the
// expected instructions (x is global cell 0, y 1, a[10] 2, s 12; i is main's local slot 2).
#include <gtest/gtest.h>

#include "compile_helper.h"

namespace zintra {
namespace {

// Pairs a statement with its expected listing, which is mnemonic and operand per instruction,
// joined by " | ".
struct ShapeCase {
    const char* statement;
    const char* code;
};

class ExpressionShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(ExpressionShapes, CompileToTheCanonicalCode) {
    // statementCode returns only the instructions of the statement itself, so the program around
    // it does not appear in the expected text.
    EXPECT_EQ(test::statementCode(GetParam().statement), GetParam().code) << GetParam().statement;
}

// String literals are never shared. The table starts with one entry and "ab" takes three (a, b,
// terminator), so the second "ab" lands at offset 4. Each 2.5 likewise gets a new float index. In
// -2147483648, the literal wraps to INT32_MIN and is then negated. Prefix ++/-- compiles to the A
// forms and postfix to the B forms. Storing into a[i] evaluates the index and then the value, and
// SwapTEXT runs before Array. Arguments to built-ins are converted to each parameter's type.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionShapes,
    testing::Values(
        ShapeCase{"x = a[i] + 1;", "GetL 2 | Array | GetG 2 | CInt 1 | Add | SetG 0 | Pop"},
        ShapeCase{"a[i] = x;", "GetL 2 | GetG 0 | SwapTEXT | Array | SetG 2 | Pop"},
        ShapeCase{"a[i]++;", "GetL 2 | Array | IncGB 2 | Pop"},
        ShapeCase{"++a[i];", "GetL 2 | Array | IncGA 2 | Pop"},
        ShapeCase{"(float) i / 2;", "GetL 2 | ToFloat | CInt 2 | Div | Pop"},
        ShapeCase{"strlen(s) + 1;", "GetG 12 | ToString | CallBI 99 | CInt 1 | Add | Pop"},
        ShapeCase{"1 + 2 * 3;", "CInt 1 | CInt 2 | CInt 3 | Mult | Add | Pop"},
        ShapeCase{"8 - 4 - 2;", "CInt 8 | CInt 4 | Sub | CInt 2 | Sub | Pop"},
        ShapeCase{"x = y = 3;", "CInt 3 | SetG 1 | SetG 0 | Pop"},
        ShapeCase{"(x) = 3;", "CInt 3 | SetG 0 | Pop"},
        ShapeCase{"i = x;", "GetG 0 | SetL 2 | Pop"},
        ShapeCase{"'A'; '';", "CChar 65 | Pop | CChar 0 | Pop"},
        ShapeCase{"'\\xFF';", "CChar -1 | Pop"},
        ShapeCase{"(int) x + y;", "GetG 0 | ToInt | GetG 1 | Add | Pop"},
        ShapeCase{"(char) x; (string) x;", "GetG 0 | ToChar | Pop | GetG 0 | ToString | Pop"},
        ShapeCase{"++x; --i; x++; i--;",
                  "IncGA 0 | Pop | DecLA 2 | Pop | IncGB 0 | Pop | DecLB 2 | Pop"},
        ShapeCase{"--a[1];", "CInt 1 | Array | DecGA 2 | Pop"},
        ShapeCase{"-x; !x;", "GetG 0 | Neg | Pop | GetG 0 | Not | Pop"},
        ShapeCase{"x || y && 1;", "GetG 0 | GetG 1 | CInt 1 | And | Or | Pop"},
        ShapeCase{"x == y; x != y; x < y;",
                  "GetG 0 | GetG 1 | Eq | Pop | GetG 0 | GetG 1 | NEq | Pop | GetG 0 | GetG 1 | "
                  "LT | Pop"},
        ShapeCase{"x <= y; x > y; x >= y;",
                  "GetG 0 | GetG 1 | LTE | Pop | GetG 0 | GetG 1 | GT | Pop | GetG 0 | GetG 1 | "
                  "GTE | Pop"},
        ShapeCase{"x % 3 / 2;", "GetG 0 | CInt 3 | Mod | CInt 2 | Div | Pop"},
        ShapeCase{"x == y + 1;", "GetG 0 | GetG 1 | CInt 1 | Add | Eq | Pop"},
        ShapeCase{"i = 2.5; i = 2.5;", "CFloat 1 | SetL 2 | Pop | CFloat 2 | SetL 2 | Pop"},
        ShapeCase{"s = \"ab\"; s = \"ab\";",
                  "CString 1 | SetG 12 | Pop | CString 4 | SetG 12 | Pop"},
        ShapeCase{"a[x + 1] = a[i] = 4;",
                  "GetG 0 | CInt 1 | Add | GetL 2 | CInt 4 | SwapTEXT | Array | SetG 2 | "
                  "SwapTEXT | Array | SetG 2 | Pop"},
        ShapeCase{"x = a[a[i]];", "GetL 2 | Array | GetG 2 | Array | GetG 2 | SetG 0 | Pop"},
        ShapeCase{"puts(\"hi\");", "CString 1 | ToString | CallBI 0 | Pop"},
        ShapeCase{"MessageBox(\"a\", \"b\", 1, 2.5);",
                  "CString 1 | ToString | CString 3 | ToString | CInt 1 | ToInt | CFloat 1 | "
                  "ToInt | CallBI 6 | Pop"},
        ShapeCase{"sersend(65);", "CInt 65 | ToChar | CallBI 110 | Pop"},
        ShapeCase{"clear();", "CallBI 3 | Pop"},
        ShapeCase{"x = -2147483648;", "CInt -2147483648 | Neg | SetG 0 | Pop"},
        ShapeCase{"x = 0x80000;", "CInt 524288 | SetG 0 | Pop"}));

// Both tables begin with one zero entry. Each string literal appends its characters and a 0, and
// an embedded \0 ends the stored text, so "b\0c" stores only b and 0. The two 1.5 literals both
// appear as 0x3FC00000, the IEEE single-precision bits of 1.5.
TEST(Expressions, ConstantTablesKeepEveryLiteralUnmerged) {
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(u"main() { \"a\"; \"a\"; \"b\\0c\"; 1.5; 1.5; }", "t.zn"),
              CompileStatus::Success);
    const std::vector<char16_t> expected = {0, u'a', 0, u'a', 0, u'b', 0};
    EXPECT_EQ(compiler.tables().constants.strings(), expected);
    EXPECT_EQ(compiler.tables().constants.floatBits(),
              (std::vector<std::uint32_t>{0, 0x3FC00000, 0x3FC00000}));
}

// The literals are "s0" to "s9". Each takes 2 characters plus a terminator, 3 entries, and the
// table's leading entry gives 1 + 30 = 31.
TEST(Expressions, TenStringsFillTheTableExactly) {
    std::string body;
    for (int i = 0; i < 10; ++i)
        body += "\"s" + std::to_string(i) + "\";";
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(test::u16("main() {" + body + "}"), "t.zn"),
              CompileStatus::Success);
    EXPECT_EQ(compiler.tables().constants.strings().size(), 1u + 10 * 3);
}

}  // namespace
}  // namespace zintra
