// Lookup of opcodes by name, for the disassembler's tests and tools.
#include "core/opcodes.h"

namespace zintra {

std::optional<Op> opcodeByName(std::string_view name) {
    for (const OpcodeInfo& info : kOpcodes)
        if (info.name == name) return info.op;
    return std::nullopt;
}

}  // namespace zintra
