// The instruction set: one table of the 50 opcodes (number, name, operand kind and width, stack
// effect) from which every other view of an opcode is derived, and the big-endian operand codec.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zintra {

enum class Op : std::uint8_t {
    CInt,
    CChar,
    CFloat,
    CString,
    ToInt,
    ToChar,
    ToFloat,
    ToString,
    GetG,
    SetG,
    GetL,
    SetL,
    Array,
    IncGA,
    DecGA,
    IncLA,
    DecLA,
    IncGB,
    DecGB,
    IncLB,
    DecLB,
    Add,
    Sub,
    Mult,
    Div,
    Mod,
    Neg,
    Not,
    And,
    Or,
    Eq,
    NEq,
    LT,
    LTE,
    GT,
    GTE,
    Jmp,
    JmpZ,
    JmpNZ,
    Call,
    CallBI,
    Ret,
    SetRet,
    SetRet0,
    Pop,
    PopN,
    Link,
    UnLink,
    Halt,
    SwapTEXT,
};

// What an operand means; the width follows from the kind.
enum class OperandKind : std::uint8_t {
    None,            // 0 bytes
    IntImmediate,    // 4 bytes, signed two's complement
    CharImmediate,   // 1 byte, the bit pattern of a signed 8-bit char
    FloatIndex,      // 2 bytes, entry of the float table
    StringOffset,    // 2 bytes, offset in 16-bit units into the string table
    GlobalCell,      // 2 bytes, global cell index (plus the element offset)
    FrameCell,       // 2 bytes, cell index relative to the frame pointer (plus the element offset)
    CodeAddress,     // 2 bytes, absolute byte address in the code
    CatalogueIndex,  // 1 byte, row of the built-in catalogue
    ParameterCount,  // 1 byte, parameters of the current function
    DiscardCount,    // 2 bytes, Values to discard
};

constexpr int operandKindWidth(OperandKind kind) {
    switch (kind) {
        case OperandKind::None:
            return 0;
        case OperandKind::IntImmediate:
            return 4;
        case OperandKind::CharImmediate:
        case OperandKind::CatalogueIndex:
        case OperandKind::ParameterCount:
            return 1;
        default:
            return 2;
    }
}

struct OpcodeInfo {
    Op op;
    std::string_view name;
    OperandKind operand;
    std::string_view effect;  // ( before -- after ) and what it does
};

// Stack effects read bottom to top; "k" is the element offset set by the Array just before.
inline constexpr std::array<OpcodeInfo, 50> kOpcodes = {{
    {Op::CInt, "CInt", OperandKind::IntImmediate, "( -- v ) push the int (k copies after Array)"},
    {Op::CChar, "CChar", OperandKind::CharImmediate,
     "( -- c ) push the char (k copies after Array)"},
    {Op::CFloat, "CFloat", OperandKind::FloatIndex, "( -- f ) push a float table entry (k copies)"},
    {Op::CString, "CString", OperandKind::StringOffset,
     "( -- s ) push a fresh copy of a literal (k copies)"},
    {Op::ToInt, "ToInt", OperandKind::None, "( x -- i ) convert the top Value to int in place"},
    {Op::ToChar, "ToChar", OperandKind::None, "( x -- c ) convert the top Value to char in place"},
    {Op::ToFloat, "ToFloat", OperandKind::None,
     "( x -- f ) convert the top Value to float in place"},
    {Op::ToString, "ToString", OperandKind::None,
     "( x -- s ) convert the top Value to string in place"},
    {Op::GetG, "GetG", OperandKind::GlobalCell,
     "( -- v ) push a copy of global cell [operand + k]"},
    {Op::SetG, "SetG", OperandKind::GlobalCell,
     "( v -- v ) store a copy in global cell [operand + k]; the value stays"},
    {Op::GetL, "GetL", OperandKind::FrameCell,
     "( -- v ) push a copy of frame cell FP + operand + k"},
    {Op::SetL, "SetL", OperandKind::FrameCell,
     "( v -- v ) store a copy in frame cell FP + operand + k; the value stays"},
    {Op::Array, "Array", OperandKind::None,
     "( i -- ) set the element offset k of the next instruction"},
    {Op::IncGA, "IncGA", OperandKind::GlobalCell,
     "( -- v ) add 1 to the global cell, push its new value"},
    {Op::DecGA, "DecGA", OperandKind::GlobalCell,
     "( -- v ) subtract 1 from the global cell, push its new value"},
    {Op::IncLA, "IncLA", OperandKind::FrameCell,
     "( -- v ) add 1 to the frame cell, push its new value"},
    {Op::DecLA, "DecLA", OperandKind::FrameCell,
     "( -- v ) subtract 1 from the frame cell, push its new value"},
    {Op::IncGB, "IncGB", OperandKind::GlobalCell,
     "( -- v ) push the global cell, then add 1 to it"},
    {Op::DecGB, "DecGB", OperandKind::GlobalCell,
     "( -- v ) push the global cell, then subtract 1 from it"},
    {Op::IncLB, "IncLB", OperandKind::FrameCell, "( -- v ) push the frame cell, then add 1 to it"},
    {Op::DecLB, "DecLB", OperandKind::FrameCell,
     "( -- v ) push the frame cell, then subtract 1 from it"},
    {Op::Add, "Add", OperandKind::None, "( a b -- r ) sum; two strings concatenate"},
    {Op::Sub, "Sub", OperandKind::None, "( a b -- r ) difference"},
    {Op::Mult, "Mult", OperandKind::None, "( a b -- r ) product"},
    {Op::Div, "Div", OperandKind::None, "( a b -- r ) quotient; a zero divisor counts as 1"},
    {Op::Mod, "Mod", OperandKind::None, "( a b -- r ) remainder; a zero divisor counts as 1"},
    {Op::Neg, "Neg", OperandKind::None, "( a -- r ) negation"},
    {Op::Not, "Not", OperandKind::None, "( a -- r ) int 1 when a is false"},
    {Op::And, "And", OperandKind::None, "( a b -- r ) int 1 when both are true"},
    {Op::Or, "Or", OperandKind::None, "( a b -- r ) int 1 when either is true"},
    {Op::Eq, "Eq", OperandKind::None, "( a b -- r ) int 1 when equal"},
    {Op::NEq, "NEq", OperandKind::None, "( a b -- r ) int 1 when different"},
    {Op::LT, "LT", OperandKind::None, "( a b -- r ) int 1 when a < b"},
    {Op::LTE, "LTE", OperandKind::None, "( a b -- r ) int 1 when a <= b"},
    {Op::GT, "GT", OperandKind::None, "( a b -- r ) int 1 when a > b"},
    {Op::GTE, "GTE", OperandKind::None, "( a b -- r ) int 1 when a >= b"},
    {Op::Jmp, "Jmp", OperandKind::CodeAddress, "( -- ) continue at the address"},
    {Op::JmpZ, "JmpZ", OperandKind::CodeAddress,
     "( c -- ) continue at the address when c is false"},
    {Op::JmpNZ, "JmpNZ", OperandKind::CodeAddress,
     "( c -- ) continue at the address when c is true"},
    {Op::Call, "Call", OperandKind::CodeAddress,
     "( -- ra ) push the return address, continue at the address"},
    {Op::CallBI, "CallBI", OperandKind::CatalogueIndex,
     "( args -- r ) run the built-in, push the result cell"},
    {Op::Ret, "Ret", OperandKind::ParameterCount,
     "( args ra -- r ) drop n arguments, push the result cell, return"},
    {Op::SetRet, "SetRet", OperandKind::None, "( v -- ) pop into the result cell"},
    {Op::SetRet0, "SetRet0", OperandKind::None, "( -- ) set the result cell to int 0"},
    {Op::Pop, "Pop", OperandKind::None, "( v -- ) pop and release"},
    {Op::PopN, "PopN", OperandKind::DiscardCount, "( x1..xn -- ) pop and release n Values"},
    {Op::Link, "Link", OperandKind::ParameterCount,
     "( -- fl ) push the frame link; FP := depth - n - 2"},
    {Op::UnLink, "UnLink", OperandKind::None, "( fl -- ) restore FP from the frame link"},
    {Op::Halt, "Halt", OperandKind::None, "( -- ) stop the interpreter"},
    {Op::SwapTEXT, "SwapTEXT", OperandKind::None, "( a b -- b a ) exchange the two top Values"},
}};

inline constexpr int kOpcodeCount = static_cast<int>(kOpcodes.size());

constexpr bool opcodeTableInOrder() {
    for (std::size_t i = 0; i < kOpcodes.size(); ++i)
        if (static_cast<std::size_t>(kOpcodes[i].op) != i) return false;
    return true;
}
static_assert(opcodeTableInOrder(), "kOpcodes must list every opcode at its own number");
static_assert(kOpcodeCount == static_cast<int>(Op::SwapTEXT) + 1);

constexpr bool isOpcode(std::uint8_t byte) {
    return byte < kOpcodeCount;
}
constexpr const OpcodeInfo& opcodeInfo(Op op) {
    return kOpcodes[static_cast<std::size_t>(op)];
}
constexpr int operandWidth(Op op) {
    return operandKindWidth(opcodeInfo(op).operand);
}
constexpr std::string_view opcodeName(Op op) {
    return opcodeInfo(op).name;
}

// Width of an instruction's operand by opcode byte; bytes that are no opcode have none.
constexpr int operandWidthOfByte(std::uint8_t byte) {
    return isOpcode(byte) ? operandWidth(static_cast<Op>(byte)) : 0;
}

std::optional<Op> opcodeByName(std::string_view name);

// Operands inside the code are big-endian, unlike the little-endian file header.
constexpr std::uint16_t readU16BE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
constexpr std::int32_t readI32BE(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}
constexpr void writeU16BE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
constexpr void writeI32BE(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u >> 24);
    p[1] = static_cast<std::uint8_t>(u >> 16);
    p[2] = static_cast<std::uint8_t>(u >> 8);
    p[3] = static_cast<std::uint8_t>(u);
}

// Reads an operand of the given width (0, 1, 2 or 4) as the interpreter and the disassembler
// see it: 1 and 2 bytes unsigned, 4 bytes signed.
constexpr std::int32_t readOperand(const std::uint8_t* p, int width) {
    switch (width) {
        case 1:
            return p[0];
        case 2:
            return readU16BE(p);
        case 4:
            return readI32BE(p);
        default:
            return 0;
    }
}

}  // namespace zintra
