// A walk over the code from its first address.
#include "runtime/engine/builtin_use.h"

#include <vector>

#include "core/opcodes.h"

namespace zintra {

namespace {

bool jumps(Op op) {
    return op == Op::Jmp || op == Op::JmpZ || op == Op::JmpNZ || op == Op::Call;
}

// Whether the next instruction runs after this one (Call's next runs when the callee returns).
bool goesOn(Op op) {
    return op != Op::Jmp && op != Op::Ret && op != Op::Halt;
}

}  // namespace

bool servesEveryCall(const HandlerTable& table, std::span<const std::uint8_t> code) {
    std::vector<bool> seen(code.size());
    std::vector<std::size_t> work{0};
    while (!work.empty()) {
        const std::size_t at = work.back();
        work.pop_back();
        if (at >= code.size() || seen[at]) continue;
        seen[at] = true;
        // An undefined opcode, or an operand cut short by the end of the code, stops the run.
        if (!isOpcode(code[at])) continue;
        const auto op = static_cast<Op>(code[at]);
        const auto width = static_cast<std::size_t>(operandWidth(op));
        if (at + width >= code.size()) continue;
        const std::int32_t operand =
            width ? readOperand(&code[at + 1], static_cast<int>(width)) : 0;
        if (op == Op::CallBI &&
            (operand < 0 || operand >= kBuiltinCount || !table[static_cast<std::size_t>(operand)]))
            return false;
        if (jumps(op)) work.push_back(static_cast<std::uint32_t>(operand));
        if (goesOn(op)) work.push_back(at + 1 + width);
    }
    return true;
}

}  // namespace zintra
