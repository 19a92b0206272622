// Every arithmetic, logical and comparison opcode by operand types, run by the interpreter.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/runtime/engine/engine_harness.h"

namespace zintra::test {
namespace {

// An operand as the applet pushes it.
struct Lit {
    // kind says which field push reads; the other fields stay zero or empty.
    enum Kind { I, C, F, S } kind;
    std::int32_t i = 0;
    float f = 0.0f;
    std::u16string_view s;
};
Lit i(std::int32_t v) {
    return {Lit::I, v, 0.0f, {}};
}
Lit c(std::int32_t v) {
    return {Lit::C, v, 0.0f, {}};
}
Lit f(float v) {
    return {Lit::F, 0, v, {}};
}
Lit s(std::u16string_view v) {
    return {Lit::S, 0, 0.0f, v};
}

// Emits the constant instruction for an operand. Ints and chars travel in the operand. Floats and
// strings are added to the applet's tables, and the instruction carries the index or offset that
// comes back.
void push(AppletAssembler& a, const Lit& lit) {
    switch (lit.kind) {
        case Lit::I:
            a.op(Op::CInt, lit.i);
            break;
        case Lit::C:
            // Only the low byte is emitted: c(-128) becomes 0x80, which the rows below read back
            // as char -128.
            a.op(Op::CChar, lit.i & 0xFF);
            break;
        case Lit::F:
            a.op(Op::CFloat, a.addFloat(lit.f));
            break;
        case Lit::S:
            a.op(Op::CString, a.addString(lit.s));
            break;
    }
}

struct BinaryRow {
    Op op;
    Lit a, b;
    const char* expected;  // the result, or "error: TEXT"
};

// Pushes a then b, runs the operator and stores the result in global 0, whose shown type follows
// the result. The outcome is ignored: any error text makes the result "error: " plus that text.
std::string runBinary(const BinaryRow& row, Harness& h) {
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    push(a, row.a);
    push(a, row.b);
    a.op(row.op).op(Op::SetG, 0).op(Op::Halt);
    h.run(a);
    if (!h.error().empty()) return "error: " + h.error();
    return h.global(0);
}

TEST(Operators, ArithmeticByType) {
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Integer results wrap at their width. For example, char 100 + 100 = 200 reads as -56, 65536 *
    // 65536 = 2^32 reads as 0, and INT32_MIN / -1 stays INT32_MIN. Division by zero leaves the
    // dividend, mod by zero gives 0, and Mod on a string reports the divide message.
    const BinaryRow rows[] = {
        {Op::Add, s(u"abc"), i(5), "string \"abc5\""},
        {Op::Add, i(5), s(u"abc"), "string \"5abc\""},
        {Op::Add, i(2), f(2.5f), "float 4.5"},
        {Op::Add, c(65), i(1), "int 66"},
        {Op::Add, c(100), c(100), "char -56"},
        {Op::Add, i(2147483647), i(1), "int -2147483648"},
        {Op::Add, s(u"ab"), s(u"cd"), "string \"abcd\""},
        {Op::Add, s(u""), s(u""), "string \"\""},
        {Op::Add, f(1.5f), s(u"x"), "string \"1.5x\""},
        {Op::Add, c(65), s(u"x"), "string \"Ax\""},
        {Op::Sub, i(3), i(5), "int -2"},
        {Op::Sub, c(-128), c(1), "char 127"},
        {Op::Sub, f(1.0f), i(3), "float -2."},
        {Op::Sub, s(u"a"), i(1), "error: Cannot subtract with strings"},
        {Op::Sub, i(1), s(u"a"), "error: Cannot subtract with strings"},
        {Op::Mult, i(65536), i(65536), "int 0"},
        {Op::Mult, c(16), c(16), "char 0"},
        {Op::Mult, f(1.5f), f(2.0f), "float 3."},
        {Op::Mult, s(u"a"), s(u"b"), "error: Cannot multiply with strings"},
        {Op::Div, i(7), i(2), "int 3"},
        {Op::Div, i(-7), i(2), "int -3"},
        {Op::Div, i(7), i(0), "int 7"},
        {Op::Div, i(kMin), i(-1), "int -2147483648"},
        {Op::Div, c(-128), c(-1), "char -128"},
        {Op::Div, c(7), c(0), "char 7"},
        {Op::Div, f(7.0f), f(0.0f), "float 7."},
        {Op::Div, f(1.0f), f(3.0f), "float 0.3333333"},
        {Op::Div, i(1), f(-0.0f), "float 1."},
        {Op::Div, s(u"6"), i(2), "error: Cannot divide with strings"},
        {Op::Mod, i(-7), i(2), "int -1"},
        {Op::Mod, i(7), i(0), "int 0"},
        {Op::Mod, i(kMin), i(-1), "int 0"},
        {Op::Mod, c(-7), c(3), "char -1"},
        {Op::Mod, c(7), i(0), "int 0"},
        {Op::Mod, f(1.5f), i(1), "error: Cannot mod with float"},
        {Op::Mod, s(u"7"), i(2), "error: Cannot divide with strings"},
    };
    // Each row gets a fresh Harness, and the failure message names the opcode and the expected
    // text.
    for (const BinaryRow& row : rows) {
        Harness h;
        EXPECT_EQ(runBinary(row, h), row.expected)
            << opcodeName(row.op) << " row expecting " << row.expected;
    }
}

TEST(Operators, ComparisonsByType) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Strings compare by unsigned UTF-16 code unit, so "B" (0x42) sorts before "a" (0x61). A char
    // compares with an int by its signed value, and an int with a string as text, so 5 equals "5".
    const BinaryRow rows[] = {
        {Op::LT, s(u"B"), s(u"a"), "int 1"},  // code-unit order
        {Op::Eq, s(u"abc"), s(u"abc"), "int 1"},
        {Op::NEq, s(u"abc"), s(u"abd"), "int 1"},
        {Op::LT, s(u"ab"), s(u"abc"), "int 1"},
        {Op::GT, s(u"\uFFFF"), s(u"a"), "int 1"},  // unsigned code units
        {Op::Eq, i(5), s(u"5"), "int 1"},
        {Op::LT, i(10), s(u"9"), "int 1"},  // compared as text
        {Op::Eq, c(65), i(65), "int 1"},
        {Op::LT, c(-1), i(0), "int 1"},
        {Op::GTE, i(2), f(2.0f), "int 1"},
        {Op::LTE, i(3), i(2), "int 0"},
        {Op::GT, i(-1), i(-2), "int 1"},
        {Op::Eq, f(0.0f), f(-0.0f), "int 1"},
        {Op::LT, f(nan), f(1.0f), "int 1"},  // a NaN orders below everything
        {Op::GT, f(nan), f(1.0f), "int 0"},
        {Op::Eq, f(nan), f(nan), "int 0"},
    };
    for (const BinaryRow& row : rows) {
        Harness h;
        EXPECT_EQ(runBinary(row, h), row.expected) << opcodeName(row.op);
    }
}

TEST(Operators, LogicalOperatorsUseTheTruthRule) {
    // Empty strings, zero and -0.0 are false, and a non-empty string is true, even "0". Each
    // result is int 0 or 1.
    const BinaryRow rows[] = {
        {Op::And, i(2), s(u"x"), "int 1"},  {Op::And, i(2), s(u""), "int 0"},
        {Op::Or, f(0.0f), c(0), "int 0"},   {Op::Or, f(0.0f), s(u"0"), "int 1"},
        {Op::And, f(-0.0f), i(1), "int 0"},
    };
    for (const BinaryRow& row : rows) {
        Harness h;
        EXPECT_EQ(runBinary(row, h), row.expected) << opcodeName(row.op);
    }
}

TEST(Operators, UnaryOperators) {
    const struct {
        Op op;
        Lit a;
        const char* expected;
    } rows[] = {
        {Op::Neg, i(5), "int -5"},
        {Op::Neg, i(std::numeric_limits<std::int32_t>::min()), "int -2147483648"},
        {Op::Neg, c(-128), "char -128"},
        {Op::Neg, f(2.5f), "float -2.5"},
        {Op::Neg, s(u"a"), "error: Cannot negate strings"},
        {Op::Not, s(u""), "int 1"},
        {Op::Not, s(u" "), "int 0"},
        {Op::Not, f(0.5f), "int 0"},
        {Op::Not, c(0), "int 1"},
    };
    for (const auto& row : rows) {
        Harness h;
        AppletAssembler a;
        a.addGlobal(ValueType::Int);
        push(a, row.a);
        a.op(row.op).op(Op::SetG, 0).op(Op::Halt);
        h.run(a);
        // The same capture as runBinary: the error text if there is one, else the global.
        const std::string got = h.error().empty() ? h.global(0) : "error: " + h.error();
        EXPECT_EQ(got, row.expected) << opcodeName(row.op);
    }
}

TEST(Operators, AnErrorStopsTheAppletBeforeTheNextInstruction) {
    Harness h;
    AppletAssembler a;
    a.addGlobal(ValueType::Int);
    // Subtracting 1 from the string "a" fails, so CInt 9 and SetG 0 never run and the global keeps
    // its initial int 0.
    a.op(Op::CString, a.addString(u"a")).op(Op::CInt, 1).op(Op::Sub);
    a.op(Op::CInt, 9).op(Op::SetG, 0).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::RuntimeError);
    EXPECT_EQ(h.error(), "Cannot subtract with strings");
    EXPECT_EQ(h.global(0), "int 0");
}

TEST(Operators, StringsConsumedByOperatorsGoBackToThePool) {
    Harness h;
    AppletAssembler a;
    const auto abc = a.addString(u"abc");
    const int loop = a.newLabel();
    a.addGlobal(ValueType::Int);
    // Global 0 is the loop counter, set to 1000. SetG leaves the value on the stack, so Pop drops
    // it.
    a.op(Op::CInt, 1000).op(Op::SetG, 0).op(Op::Pop);
    a.bind(loop);
    a.op(Op::CString, abc).op(Op::CInt, 5).op(Op::Add);  // "abc5"
    // Compares "abc5" with "abc" and drops the result, so operators consume both strings of each
    // pass.
    a.op(Op::CString, abc).op(Op::LT).op(Op::Pop);       // compare and drop
    // JmpNZ pops the value DecGA 0 leaves and goes back to the loop head while that value is
    // nonzero.
    a.op(Op::DecGA, 0).jump(Op::JmpNZ, loop).op(Op::Halt);
    EXPECT_EQ(h.run(a), RunOutcome::Halted);
    // Only the global cells remain; a leak of one string per pass would show as thousands.
    EXPECT_EQ(h.machine->valuePool().bytesInUse(), 0u);
}

}  // namespace
}  // namespace zintra::test
