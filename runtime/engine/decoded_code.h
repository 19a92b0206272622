// The applet's code decoded once before it runs: one entry for every byte address, with its
// operand read and its successor known, and a few common instruction pairs and runs fused into
// one entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zintra {

// What the entry at an address does. Plain kinds are the opcode numbers themselves.
enum class DecodedKind : std::uint8_t {
    // 0..49: the opcode of the same number, unfused.
    Undefined = 50,  // opcode byte 50..255
    Truncated,       // the operand runs past the end of the code
    End,             // the address just past the code
    // Fused runs. Each stands for the instructions it starts with, and falls back to running
    // only the first of them, unfused, whenever its fast case does not apply; so the effect is
    // always that of the instructions one by one.
    SetLPop,             // SetL x, Pop
    SetGPop,             // SetG x, Pop
    StepLPop,            // IncLB/DecLB/IncLA/DecLA x, Pop (extra: +1 or -1)
    StepGPop,            // the same on a global cell
    CompareLJump,        // GetL x, CInt c, <comparison>, JmpZ t
    CompareGJump,        // GetG x, CInt c, <comparison>, JmpZ t
    ArithL,              // GetL x, <Add..Mod>
    ArithConst,          // CInt c, <Add..Mod>
    GetLGetL,            // GetL x, GetL y
    ArrayGetG,           // Array, GetG x
    ArraySetGPop,        // Array, SetG x, Pop
    GetLArithConst,      // GetL x, CInt c, <Add..Mod>
    GetLGetLArith,       // GetL x, GetL y, <Add..Mod>
    GetLConst,           // GetL x, CInt c
    GetLIndexedG,        // GetL x, Array, GetG y
    SwapIndexedSetGPop,  // SwapTEXT, Array, SetG x, Pop
    UnLinkRet,           // UnLink, Ret n
    // With a float constant (extra: its bits).
    ArithFloatConst,    // CFloat f, <Add..Div>
    GetLArithFloat,     // GetL x, CFloat f, <Add..Div>
    CompareLFloatJump,  // GetL x, CFloat f, <comparison>, JmpZ t
    CallLink,           // Call t, where t holds Link n (extra: n)
    GetLSetRet,         // GetL x, SetRet
    // Appending to a string without the temporary copy of what is appended.
    AppendLiteral,  // CString k, Add
    AppendInt,      // ToString, Add
    // Integer results stored straight into a local z (target: z).
    ArithSetLPop,            // <Add..Mod>, SetL z, Pop
    GetLArithConstSetLPop,   // GetL x, CInt c, <Add..Mod>, SetL z, Pop
    GetLGetLArithSetLPop,    // GetL x, GetL y, <Add..Mod>, SetL z, Pop
    ArithFloatConstSetLPop,  // CFloat f, <Add..Div>, SetL z, Pop (extra: the bits of f)
    // Runs joined to the run their successor starts (each a second pass over the fused code).
    StepLCompareJump,        // IncLB/DecLB/IncLA/DecLA x, Pop, then CompareLJump on x
    GetLArithFloatArith,     // GetL y, CFloat f, <Add..Div>, <Add..Div> (target: the second)
    GetLConstIndexedSetG,    // GetL x, CInt c, SwapTEXT, Array, SetG g, Pop (target: g)
    ArithConstArithSetLPop,  // CInt c, <Add..Mod>, <Add..Mod>, SetL z, Pop (extra: the second)
    GetLGetLGetLArith,       // GetL x, GetL y, GetL z, <Add..Mod> (target: z)
    GetLIndexedGJumpZero,    // GetL x, Array, GetG g, JmpZ t (extra: g)
    // A function's return of a value: the value, SetRet, then UnLink, Ret n (extra: n).
    ArithReturn,  // <Add..Mod>, SetRet, UnLink, Ret n
    GetLReturn,   // GetL x, SetRet, UnLink, Ret n
};
inline constexpr int kDecodedKindCount = static_cast<int>(DecodedKind::GetLReturn) + 1;

struct DecodedOp {
    std::int32_t operand = 0;  // the first instruction's operand, sign- or zero-extended
    std::uint32_t next = 0;    // the address after the first instruction
    std::int32_t extra = 0;    // fused: the constant, the second cell or the step
    std::uint32_t onward = 0;  // fused: the address after the run
    std::uint32_t target = 0;  // fused compare-and-jump: where JmpZ goes; or the local z
    DecodedKind kind = DecodedKind::End;
    std::uint8_t op = 0;      // the opcode byte at this address
    std::uint8_t second = 0;  // fused: the operator or comparison opcode of the run
    // A comparison (plain, or the one of a fused run) as the outcomes it is true for: bit 0
    // when the left side is less, bit 1 when equal, bit 2 when greater.
    std::uint8_t outcomes = 0;
};

// codeSize + 1 entries: every address of the code, even one inside an operand (a jump may land
// there), and the address just past it. Jmp to a well-formed Jmp goes straight to the final
// target, following at most a few links; an instruction or run followed by a Jmp goes on at its
// target (except Call, whose return address is the next address, Array, whose successor takes
// the element offset, and CallBI); a fused integer result skips a ToInt after it. A ToFloat
// followed by a float-constant run becomes that run, whose fast case converts an int itself.
// The float table (4-byte little-endian entries) gives the constants of the float runs; a CFloat
// whose index lies past it is never fused.
// With fused false every entry stays plain: operands and successors only, no jump threading.
std::vector<DecodedOp> decodeCode(std::span<const std::uint8_t> code,
                                  std::span<const std::uint8_t> floatTable = {}, bool fused = true);

}  // namespace zintra
