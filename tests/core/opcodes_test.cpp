// The opcode table against the operand widths both programs must agree on, and the operand codec.
#include "core/opcodes.h"

#include <gtest/gtest.h>

#include <array>

namespace zintra {
namespace {

// Pins the operand width of every opcode byte from 0 to 49. A changed width changes where every
// later instruction in an applet starts.
TEST(Opcodes, OperandWidthsMatchTheFileFormat) {
    // The width list in opcode order, as applets on disk encode it.
    const std::array<int, 50> expected = {4, 1, 2, 2, 0, 0, 0, 0, 2, 2, 2, 2, 0, 2, 2, 2, 2,
                                          2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 2, 2, 2, 2, 1, 1, 0, 0, 0, 2, 1, 0, 0, 0};
    // ASSERT so that a table of another size stops here before expected[i] is read out of range or
    // part of the table goes unchecked.
    ASSERT_EQ(kOpcodeCount, 50);
    for (int i = 0; i < kOpcodeCount; ++i)
        EXPECT_EQ(operandWidthOfByte(static_cast<std::uint8_t>(i)), expected[i])
            << opcodeName(static_cast<Op>(i));
}

// Checks the mapping in both directions. opcodeByName is case-sensitive, so "cint" yields an empty
// optional.
TEST(Opcodes, NamesAndNumbers) {
    const struct {
        Op op;
        int number;
        const char* name;
    } cases[] = {{Op::CInt, 0, "CInt"},  {Op::ToString, 7, "ToString"}, {Op::Array, 12, "Array"},
                 {Op::Add, 21, "Add"},   {Op::JmpNZ, 38, "JmpNZ"},      {Op::CallBI, 40, "CallBI"},
                 {Op::PopN, 45, "PopN"}, {Op::SwapTEXT, 49, "SwapTEXT"}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.op), c.number);
        EXPECT_EQ(opcodeName(c.op), c.name);
        EXPECT_EQ(opcodeByName(c.name), c.op);
    }
    EXPECT_FALSE(opcodeByName("cint").has_value());
}

// 49, SwapTEXT, is the last opcode; any byte past it is not an opcode and reports width 0 rather
// than failing.
TEST(Opcodes, BytesBeyondTheTableAreNoOpcodes) {
    EXPECT_TRUE(isOpcode(49));
    EXPECT_FALSE(isOpcode(50));
    EXPECT_FALSE(isOpcode(255));
    EXPECT_EQ(operandWidthOfByte(200), 0);
}

// Multi-byte operands are big-endian: 01 02 reads as 0x0102 = 258, and a four-byte operand is
// signed, so FF FF FF FE is -2.
TEST(Opcodes, OperandsAreBigEndian) {
    const std::uint8_t two[] = {0x01, 0x02};
    EXPECT_EQ(readOperand(two, 2), 258);
    const std::uint8_t minusTwo[] = {0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(readOperand(minusTwo, 4), -2);
    const std::uint8_t highByte[] = {0xFF};
    EXPECT_EQ(readOperand(highByte, 1), 255);  // one-byte operands are unsigned

    // writeI32BE and readI32BE must round-trip, and the first and last bytes confirm the byte
    // order.
    std::uint8_t out[4] = {};
    writeU16BE(out, 0xABCD);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xCD);
    writeI32BE(out, -123456789);
    EXPECT_EQ(readI32BE(out), -123456789);
    EXPECT_EQ(out[0], 0xF8);  // -123456789 = 0xF8A432EB
    EXPECT_EQ(out[3], 0xEB);
}

}  // namespace
}  // namespace zintra
