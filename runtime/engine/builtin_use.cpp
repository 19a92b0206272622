// One pass over the code, byte by byte.
#include "runtime/engine/builtin_use.h"

#include "core/opcodes.h"

namespace zintra {

bool servesEveryCall(const HandlerTable& table, std::span<const std::uint8_t> code) {
    const auto callBI = static_cast<std::uint8_t>(Op::CallBI);
    const std::size_t width = static_cast<std::size_t>(operandWidth(Op::CallBI));
    for (std::size_t at = 0; at + width < code.size(); ++at) {
        if (code[at] != callBI) continue;
        const std::int32_t row = readOperand(&code[at + 1], static_cast<int>(width));
        if (row < 0 || row >= kBuiltinCount || !table[static_cast<std::size_t>(row)]) return false;
    }
    return true;
}

}  // namespace zintra
