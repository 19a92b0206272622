// Reading which built-ins a code can call, before it runs.
#include <gtest/gtest.h>

#include <vector>

#include "core/opcodes.h"
#include "runtime/engine/builtin_use.h"

namespace zintra {
namespace {

void appendOp(std::vector<std::uint8_t>& code, Op op, std::int32_t operand) {
    code.push_back(static_cast<std::uint8_t>(op));
    const int width = operandWidth(op);
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        code.push_back(static_cast<std::uint8_t>(operand >> shift));
}

std::vector<std::uint8_t> callTo(int row) {
    std::vector<std::uint8_t> code;
    appendOp(code, Op::CInt, 3);
    appendOp(code, Op::CallBI, row);
    appendOp(code, Op::Pop, 0);
    return code;
}

struct UseCase {
    const char* what;
    std::vector<std::uint8_t> code;
    bool served;
};

TEST(BuiltinUse, TheTableServesACodeOnlyWhenItHandlesEveryRowItCouldCall) {
    HandlerTable table{};
    table[builtinIndex("strlen")] = [](Machine&) {};
    const int unserved = builtinIndex("clearg");

    // An int whose bytes read as a CallBI of the unserved row: nothing runs them, until a jump
    // lands inside the operand.
    std::vector<std::uint8_t> inner;
    appendOp(inner, Op::CallBI, unserved);
    std::int32_t disguised = 0;
    for (std::uint8_t byte : inner)
        disguised = disguised << 8 | byte;
    std::vector<std::uint8_t> stray;
    appendOp(stray, Op::CInt, disguised);
    appendOp(stray, Op::Halt, 0);
    // Past the Jmp and CInt's opcode, the operand's last bytes are the call's.
    const int jmpSize = 1 + operandWidth(Op::Jmp);
    const int intoOperand = jmpSize + 1 + operandWidth(Op::CInt) - static_cast<int>(inner.size());
    std::vector<std::uint8_t> hidden;
    appendOp(hidden, Op::Jmp, intoOperand);
    appendOp(hidden, Op::CInt, disguised);
    appendOp(hidden, Op::Halt, 0);
    // A call that only a return reaches: the one after a Call, whose callee is the Ret.
    const int callSize = 1 + operandWidth(Op::Call);
    std::vector<std::uint8_t> afterReturn;
    appendOp(afterReturn, Op::Call, callSize + static_cast<int>(inner.size()) + 1);
    afterReturn.insert(afterReturn.end(), inner.begin(), inner.end());
    appendOp(afterReturn, Op::Halt, 0);
    appendOp(afterReturn, Op::Ret, 0);
    // A CallBI cut short by the end of the code calls nothing.
    std::vector<std::uint8_t> cut = callTo(builtinIndex("strlen"));
    cut.push_back(static_cast<std::uint8_t>(Op::CallBI));

    const UseCase cases[] = {
        {"no code", {}, true},
        {"a served call", callTo(builtinIndex("strlen")), true},
        {"an unserved call", callTo(unserved), false},
        {"a row past the catalogue", callTo(kBuiltinCount), false},
        {"an int that reads as an unserved call", stray, true},
        {"a jump into an operand that reads as an unserved call", hidden, false},
        {"an unserved call a return comes back to", afterReturn, false},
        {"a call cut short", cut, true},
    };
    for (const UseCase& c : cases)
        EXPECT_EQ(servesEveryCall(table, c.code), c.served) << c.what;
}

}  // namespace
}  // namespace zintra
