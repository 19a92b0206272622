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
    StepLPop,            // IncLB/DecLB/IncLA/DecLA x, Pop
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
    // With a float constant.
    ArithFloatConst,    // CFloat f, <Add..Div>
    GetLArithFloat,     // GetL x, CFloat f, <Add..Div>
    CompareLFloatJump,  // GetL x, CFloat f, <comparison>, JmpZ t
    CallLink,           // Call t, where t holds Link n
    GetLSetRet,         // GetL x, SetRet
    // Appending to a string without the temporary copy of what is appended.
    AppendLiteral,  // CString k, Add
    AppendInt,      // ToString, Add
    // Integer results stored straight into a local z.
    ArithSetLPop,            // <Add..Mod>, SetL z, Pop
    GetLArithConstSetLPop,   // GetL x, CInt c, <Add..Mod>, SetL z, Pop
    GetLGetLArithSetLPop,    // GetL x, GetL y, <Add..Mod>, SetL z, Pop
    ArithFloatConstSetLPop,  // CFloat f, <Add..Div>, SetL z, Pop
    // Runs joined to the run their successor starts (each a second pass over the fused code).
    StepLCompareJump,        // IncLB/DecLB/IncLA/DecLA x, Pop, then CompareLJump on x
    GetLArithFloatArith,     // GetL y, CFloat f, <Add..Div>, <Add..Div>
    GetLConstIndexedSetG,    // GetL x, CInt c, SwapTEXT, Array, SetG g, Pop
    ArithConstArithSetLPop,  // CInt c, <Add..Mod>, <Add..Mod>, SetL z, Pop
    GetLGetLGetLArith,       // GetL x, GetL y, GetL z, <Add..Mod>
    GetLIndexedGJumpZero,    // GetL x, Array, GetG g, JmpZ t
    // A function's return of a value: the value, SetRet, then UnLink, Ret n.
    ArithReturn,  // <Add..Mod>, SetRet, UnLink, Ret n
    GetLReturn,   // GetL x, SetRet, UnLink, Ret n
};
inline constexpr int kDecodedKindCount = static_cast<int>(DecodedKind::GetLReturn) + 1;

// The fused kinds' own words change meaning by kind, so they are reached only through the named
// accessors below, each of which says which kinds it serves.
class DecodedOp {
  public:
    std::int32_t operand = 0;  // the first instruction's operand, sign- or zero-extended
    std::uint32_t next = 0;    // the address after the first instruction
    std::uint32_t onward = 0;  // fused: the address after the run
    DecodedKind kind = DecodedKind::End;
    std::uint8_t op = 0;  // the opcode byte at this address
    // A comparison (plain, or the one of a fused run) as the outcomes it is true for: bit 0
    // when the left side is less, bit 1 when equal, bit 2 when greater.
    std::uint8_t outcomes = 0;

    // The operator or comparison opcode of a fused run.
    std::uint8_t runOperator() const { return m_operator; }
    void setRunOperator(std::uint8_t opcode) { m_operator = opcode; }
    // The int constant of CompareLJump, CompareGJump, StepLCompareJump, GetLArithConst(SetLPop),
    // GetLConst and GetLConstIndexedSetG.
    std::int32_t constant() const { return m_word; }
    void setConstant(std::int32_t c) { m_word = c; }
    // The bits of the float constant of the float runs.
    std::int32_t floatBits() const { return m_word; }
    void setFloatBits(std::int32_t bits) { m_word = bits; }
    // +1 or -1: the step of StepLPop and StepGPop.
    std::int32_t step() const { return m_word; }
    void setStep(std::int32_t delta) { m_word = delta; }
    // The second local of GetLGetL, GetLGetLArith(SetLPop) and GetLGetLGetLArith.
    std::int32_t secondLocal() const { return m_word; }
    void setSecondLocal(std::int32_t cell) { m_word = cell; }
    // The first global cell of the array that ArrayGetG, ArraySetGPop, GetLIndexedG,
    // GetLIndexedGJumpZero, SwapIndexedSetGPop and GetLConstIndexedSetG index.
    std::int32_t arrayBase() const { return m_array; }
    void setArrayBase(std::int32_t cell) { m_array = cell; }
    // The n of the Link or Ret a run contains: CallLink, UnLinkRet, ArithReturn, GetLReturn.
    std::int32_t argumentCount() const { return m_word; }
    void setArgumentCount(std::int32_t n) { m_word = n; }
    // The operator that folds a run's result into the Value below it: ArithConstArithSetLPop,
    // GetLArithFloatArith.
    std::uint8_t foldOperator() const { return m_fold; }
    void setFoldOperator(std::uint8_t opcode) { m_fold = opcode; }
    // Where a fused test goes when it fails (the JmpZ target): CompareLJump, CompareGJump,
    // CompareLFloatJump, StepLCompareJump, GetLIndexedGJumpZero.
    std::uint32_t jumpTarget() const { return m_cell; }
    void setJumpTarget(std::uint32_t at) { m_cell = at; }
    // The local z a result is stored into: ArithSetLPop, GetLArithConstSetLPop,
    // GetLGetLArithSetLPop, ArithFloatConstSetLPop, ArithConstArithSetLPop; and the third local
    // of GetLGetLGetLArith.
    std::int32_t storeLocal() const { return static_cast<std::int32_t>(m_cell); }
    void setStoreLocal(std::int32_t cell) { m_cell = static_cast<std::uint32_t>(cell); }
    std::int32_t thirdLocal() const { return static_cast<std::int32_t>(m_cell); }
    void setThirdLocal(std::int32_t cell) { m_cell = static_cast<std::uint32_t>(cell); }
    // A run that takes over the whole of another run's fast case (ToFloat before a float
    // constant run) copies its words.
    void takeRunOf(const DecodedOp& run) {
        kind = run.kind;
        onward = run.onward;
        m_word = run.m_word;
        m_cell = run.m_cell;
        m_array = run.m_array;
        m_operator = run.m_operator;
        m_fold = run.m_fold;
    }

  private:
    std::int32_t m_word = 0;
    std::uint32_t m_cell = 0;
    std::int32_t m_array = 0;
    std::uint8_t m_operator = 0;
    std::uint8_t m_fold = 0;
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
