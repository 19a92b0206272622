// The emitter: the growing code of one compile, its jump labels and their fix-up. The only
// part of the compiler that knows how an instruction is laid out in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/opcodes.h"

namespace zintra {

class CodeBuffer {
  public:
    // Code addresses and label numbers travel in 16-bit operands.
    static constexpr std::size_t kMaxCodeBytes = 65536;
    static constexpr std::size_t kMaxLabels = 65536;

    void clear();

    // Each emit clears the array flag. Throws TableLimit when the code would grow beyond
    // kMaxCodeBytes or the operand does not fit its width.
    void emit(Op op);
    void emit(Op op, std::int64_t operand);

    std::size_t length() const { return m_code.size(); }
    std::span<const std::uint8_t> bytes() const { return m_code; }

    // The load just emitted, when the last instruction is a GetG or GetL: what assignment and
    // increment rewrite. Only a whole instruction counts; operand bytes that happen to equal
    // an opcode do not.
    bool lastIsVariableLoad() const;
    // Removes that load and hands back its opcode and operand.
    Op takeBackLoad(std::uint16_t& operand);
    // Removes the Array prefix left in front of a taken-back load.
    void takeBackArrayPrefix();

    // Set only by the compiler of a subscripted variable, right after its Array and load.
    bool arrayFlag() const { return m_arrayFlag; }
    void setArrayFlag(bool on) { m_arrayFlag = on; }

    int newLabel();
    void placeLabel(int label);
    // Jumps carry label numbers until this pass replaces them by the labels' code offsets.
    void fixUpLabels();
    int labelCount() const { return static_cast<int>(m_labels.size()); }

    // The start sequence's Call gets main's address at the end of a compile.
    void patchCallTarget(std::size_t at, std::uint16_t address);

  private:
    void makeRoom(std::size_t bytes);

    std::vector<std::uint8_t> m_code;
    std::vector<std::uint16_t> m_labels;
    std::size_t m_lastStart = kNone;  // where the last emitted instruction begins
    bool m_arrayFlag = false;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

}  // namespace zintra
