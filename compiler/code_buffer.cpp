// The emitter and the label fix-up.
#include "compiler/code_buffer.h"

#include <string>

#include "compiler/compile_error.h"

namespace zintra {
namespace {

// What an operand that does not fit means for the program being compiled.
std::string operandTooLarge(Op op, std::int64_t operand) {
    const std::string n = std::to_string(operand);
    // The message is chosen by the opcode's operand kind: cell and discard operands get a reason
    // in source terms, and any other kind falls back to naming the opcode and its byte width.
    switch (opcodeInfo(op).operand) {
        case OperandKind::GlobalCell:
            return "global variable at cell " + n + " is out of reach: cell operands are 16 bits";
        case OperandKind::FrameCell:
            return "local variable at frame cell " + n +
                   " is out of reach: cell operands are 16 bits";
        case OperandKind::DiscardCount:
            return "too many local cells in one function (" + n + "): PopN's operand is 16 bits";
        default:
            return "operand " + n + " of " + std::string(opcodeName(op)) + " does not fit in " +
                   std::to_string(operandWidth(op)) + " byte(s)";
    }
}

bool fits(Op op, std::int64_t operand) {
    switch (operandWidth(op)) {
        case 1:
            // CChar takes -128 to 255, so both a signed character and an unsigned byte fit; emit
            // stores -1 as byte 0xFF.
            return op == Op::CChar ? operand >= -128 && operand <= 255
                                   : operand >= 0 && operand <= 255;
        case 2:
            return operand >= 0 && operand <= 0xFFFF;
        case 4:
            // Four-byte operands are signed, so a negative constant fits but anything beyond 32
            // bits is refused.
            return operand >= INT32_MIN && operand <= INT32_MAX;
        // Width zero means no operand bytes, so any value passes and is simply dropped; emit(op)
        // relies on this by passing 0.
        default:
            return true;
    }
}

}  // namespace

void CodeBuffer::clear() {
    m_code.clear();
    m_labels.clear();
    m_lastStart = kNone;
    m_arrayFlag = false;
}

void CodeBuffer::makeRoom(std::size_t bytes) {
    // The limit is checked before anything grows, so the code never holds more than kMaxCodeBytes
    // bytes.
    if (m_code.size() + bytes > kMaxCodeBytes)
        throw TableLimit{"code too large: more than 65,536 bytes (code addresses are 16 bits)"};
}

void CodeBuffer::emit(Op op) {
    emit(op, 0);
}

void CodeBuffer::emit(Op op, std::int64_t operand) {
    const int width = operandWidth(op);
    // Both checks run before m_code is touched, so a thrown TableLimit leaves the buffer and
    // m_lastStart as they were.
    if (!fits(op, operand)) throw TableLimit{operandTooLarge(op, operand)};
    makeRoom(1 + static_cast<std::size_t>(width));
    // Recording the start of each instruction is what lets lastIsVariableLoad match whole
    // instructions rather than stray operand bytes.
    m_lastStart = m_code.size();
    m_code.push_back(static_cast<std::uint8_t>(op));
    std::uint8_t bytes[4] = {};
    switch (width) {
        case 1:
            bytes[0] = static_cast<std::uint8_t>(operand);
            break;
        case 2:
            // Operands in the code are big-endian, while the applet's tables are written
            // little-endian.
            writeU16BE(bytes, static_cast<std::uint16_t>(operand));
            break;
        case 4:
            writeI32BE(bytes, static_cast<std::int32_t>(operand));
            break;
        default:
            break;
    }
    m_code.insert(m_code.end(), bytes, bytes + width);
    // The flag therefore survives only until the next instruction, so the caller must set it right
    // after the load it describes.
    m_arrayFlag = false;
}

bool CodeBuffer::lastIsVariableLoad() const {
    // A GetG or GetL is three bytes, an opcode and a 16-bit cell, so it counts only when it begins
    // exactly three bytes before the end.
    if (m_lastStart == kNone || m_lastStart + 3 != m_code.size()) return false;
    const auto op = static_cast<Op>(m_code[m_lastStart]);
    return op == Op::GetG || op == Op::GetL;
}

Op CodeBuffer::takeBackLoad(std::uint16_t& operand) {
    // Precondition: lastIsVariableLoad() returned true; the last three bytes are assumed to be
    // that load. Afterwards no last instruction is known.
    const std::size_t at = m_code.size() - 3;
    const auto op = static_cast<Op>(m_code[at]);
    operand = readU16BE(&m_code[at + 1]);
    m_code.resize(at);
    m_lastStart = kNone;
    return op;
}

void CodeBuffer::takeBackArrayPrefix() {
    // Assumes the Array prefix is a single byte sitting directly before the load just removed, so
    // it is now the last byte.
    m_code.pop_back();
    m_lastStart = kNone;
}

int CodeBuffer::newLabel() {
    if (m_labels.size() >= kMaxLabels)
        throw TableLimit{"too many labels: at most 65,536 (jump operands are 16 bits)"};
    // An unplaced label holds offset 0, so a jump to it resolves to the start of the code.
    m_labels.push_back(0);
    return static_cast<int>(m_labels.size() - 1);
}

void CodeBuffer::placeLabel(int label) {
    makeRoom(1);  // a label at offset 65,536 could not be jumped to
    m_labels[static_cast<std::size_t>(label)] = static_cast<std::uint16_t>(m_code.size());
}

void CodeBuffer::fixUpLabels() {
    std::size_t at = 0;
    // Walking by operand widths visits only opcode bytes, so a jump's label is rewritten once. Run
    // it once per compile: a second pass would read offsets as label numbers, and m_labels.at
    // throws for a number with no label.
    while (at < m_code.size()) {
        const std::uint8_t byte = m_code[at];
        const std::size_t width = static_cast<std::size_t>(operandWidthOfByte(byte));
        const auto op = static_cast<Op>(byte);
        if ((op == Op::Jmp || op == Op::JmpZ || op == Op::JmpNZ) && at + 2 < m_code.size()) {
            const std::uint16_t label = readU16BE(&m_code[at + 1]);
            writeU16BE(&m_code[at + 1], m_labels.at(label));
        }
        at += 1 + width;
    }
}

void CodeBuffer::patchCallTarget(std::size_t at, std::uint16_t address) {
    // Overwrites the two operand bytes after the opcode at `at` with a big-endian address; at()
    // throws if they lie beyond the code.
    writeU16BE(&m_code.at(at + 1), address);
}

}  // namespace zintra
