// The test assembler's encoding of instructions, tables and the applet file.
#include "tests/support/applet_assembler.h"

#include <cstring>
#include <stdexcept>

namespace zintra::test {

// These entries reserve float index 0 and string offset 0. With them in place, a zero operand
// names 0.0 or the empty string.
AppletAssembler::AppletAssembler() {
    addFloat(0.0f);
    addString(u"");
}

// The width comes from the opcode table. A width of 4 writes the operand big-endian, a width of 2
// truncates it to 16 bits, and anything else keeps only the low byte. With a width of 0, no byte
// is appended. For example, operand 300 becomes 01 2C with width 2 and 2C with width 1.
AppletAssembler& AppletAssembler::op(Op op, std::int32_t operand) {
    m_code.push_back(static_cast<std::uint8_t>(op));
    std::uint8_t bytes[4] = {};
    const int width = operandWidth(op);
    if (width == 4)
        writeI32BE(bytes, operand);
    else if (width == 2)
        writeU16BE(bytes, static_cast<std::uint16_t>(operand));
    else
        bytes[0] = static_cast<std::uint8_t>(operand);
    m_code.insert(m_code.end(), bytes, bytes + width);
    return *this;
}

AppletAssembler& AppletAssembler::raw(std::initializer_list<std::uint8_t> bytes) {
    m_code.insert(m_code.end(), bytes);
    return *this;
}

// -1 marks a label as unbound until bind gives it an address.
int AppletAssembler::newLabel() {
    m_labels.push_back(-1);
    return static_cast<int>(m_labels.size()) - 1;
}

// Every pending jump to this label is patched with the current address. Entries stay in the list,
// so binding the same label again re-patches them.
AppletAssembler& AppletAssembler::bind(int label) {
    m_labels.at(static_cast<std::size_t>(label)) = here();
    for (const auto& [position, target] : m_pendingJumps)
        if (target == label) writeU16BE(&m_code[position], static_cast<std::uint16_t>(here()));
    return *this;
}

// Only opcodes with 2-byte operands count as jumps. The operand starts one byte past the opcode.
// An unbound label writes 0 as a placeholder, which bind later overwrites.
AppletAssembler& AppletAssembler::jump(Op op, int label) {
    if (operandWidth(op) != 2) throw std::logic_error("not a jump");
    const std::int64_t address = m_labels.at(static_cast<std::size_t>(label));
    m_pendingJumps.emplace_back(here() + 1, label);
    return this->op(op, address < 0 ? 0 : static_cast<std::int32_t>(address));
}

// The index counts 4-byte entries, and the bits are stored little-endian, unlike instruction
// operands. Past 65535 entries the 16-bit index wraps.
std::uint16_t AppletAssembler::addFloat(float value) {
    const auto index = static_cast<std::uint16_t>(m_floats.size() / 4);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[4];
    writeU32LE(bytes, bits);
    m_floats.insert(m_floats.end(), bytes, bytes + 4);
    return index;
}

// Each unit is stored low byte first, followed by a 2-byte terminator. After the constructor the
// table holds 2 bytes, so a first addString(u"ab") returns offset 1, and the next call returns 4.
std::uint16_t AppletAssembler::addString(std::u16string_view text) {
    const auto offset = static_cast<std::uint16_t>(m_strings.size() / 2);
    for (char16_t c : text) {
        m_strings.push_back(static_cast<std::uint8_t>(c));
        m_strings.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    m_strings.push_back(0);
    m_strings.push_back(0);
    return offset;
}

void AppletAssembler::addGlobal(ValueType type, std::int32_t size) {
    addGlobalRecord(static_cast<std::int32_t>(type), size);
}

// Each record is named "g" and starts at the current cell count. A size of 0 or less takes one
// cell, and size n takes n cells. For example, two default Int globals land in cells 0 and 1.
void AppletAssembler::addGlobalRecord(std::int32_t type, std::int32_t size) {
    const GlobalRecord record{std::u16string(1, u'g'), type, size,
                              static_cast<std::int32_t>(m_cellCount)};
    std::uint8_t bytes[kGlobalRecordSize];
    encodeGlobalRecord(record, std::span<std::uint8_t, kGlobalRecordSize>(bytes));
    m_records.insert(m_records.end(), bytes, bytes + kGlobalRecordSize);
    m_cellCount += static_cast<std::uint32_t>(size > 0 ? size : 1);
}

// Every size is the byte length of its section as built so far.
AppletHeader AppletAssembler::header() const {
    AppletHeader h;
    h.codeSize = static_cast<std::uint32_t>(m_code.size());
    h.floatTableSize = static_cast<std::uint32_t>(m_floats.size());
    h.globalRecordSize = static_cast<std::uint32_t>(m_records.size());
    h.stringTableSize = static_cast<std::uint32_t>(m_strings.size());
    h.globalCellCount = m_cellCount;
    return h;
}

std::vector<std::uint8_t> AppletAssembler::bytes() const {
    return bytes(header());
}

// The sections always follow the header in the order code, floats, strings, records. With a forged
// header the real bytes are still written, so the stated sizes can disagree with the contents.
std::vector<std::uint8_t> AppletAssembler::bytes(const AppletHeader& header) const {
    std::vector<std::uint8_t> file(kHeaderSize);
    encodeHeader(header, std::span<std::uint8_t, kHeaderSize>(file.data(), kHeaderSize));
    for (const auto* section : {&m_code, &m_floats, &m_strings, &m_records})
        file.insert(file.end(), section->begin(), section->end());
    return file;
}

}  // namespace zintra::test
