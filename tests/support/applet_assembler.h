// A small assembler for tests: hand-written instructions, float and string tables and global
// records become the bytes of an applet file, built on the core's opcode table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/applet_format.h"
#include "core/opcodes.h"
#include "core/value_type.h"

namespace zintra::test {

class AppletAssembler {
  public:
    // Float entry 0 is 0.0 and string offset 0 the empty string, as the compiler writes them.
    AppletAssembler();

    // One instruction; the operand is written with the opcode's own width (big-endian).
    AppletAssembler& op(Op op, std::int32_t operand = 0);
    // Raw bytes, for malformed code.
    AppletAssembler& raw(std::initializer_list<std::uint8_t> bytes);

    // Labels for jumps and calls: a jump to a label not yet bound is patched when it is bound.
    int newLabel();
    AppletAssembler& bind(int label);
    AppletAssembler& jump(Op op, int label);

    std::uint32_t here() const { return static_cast<std::uint32_t>(m_code.size()); }
    std::uint16_t addFloat(float value);
    std::uint16_t addString(std::u16string_view text);  // its offset in 16-bit units
    void addGlobal(ValueType type, std::int32_t size = 0);
    void addGlobalRecord(std::int32_t type, std::int32_t size);  // any type code, for bad files

    // The header the file will carry; tests may change its sizes to forge a file.
    AppletHeader header() const;
    std::vector<std::uint8_t> bytes() const;
    std::vector<std::uint8_t> bytes(const AppletHeader& header) const;

  private:
    std::vector<std::uint8_t> m_code;
    std::vector<std::uint8_t> m_floats;
    std::vector<std::uint8_t> m_strings;
    std::vector<std::uint8_t> m_records;
    std::uint32_t m_cellCount = 0;
    std::vector<std::int64_t> m_labels;                         // address, or -1
    std::vector<std::pair<std::uint32_t, int>> m_pendingJumps;  // operand position, label
};

}  // namespace zintra::test
