// The applet's code decoded once before it runs: one entry for every byte address, with its
// operand read and its successor known; and, where the stack height is known, the stack
// instructions from that address translated into one register operation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/engine/value.h"

namespace zintra {

// What the entry at an address does. Plain kinds are the opcode numbers themselves.
enum class DecodedKind : std::uint8_t {
    // 0..49: the opcode of the same number, run alone.
    Undefined = 50,  // opcode byte 50..255
    Truncated,       // the operand runs past the end of the code
    End,             // the address just past the code
    // Register operations. Each stands for the instructions from its address to `onward` and
    // names its operands as places (a local, a temporary, a global or a constant) instead of
    // pushing them. Its fast case applies only when the stack is exactly as high as the
    // translation found it, has the room the instructions would take, and the operands have the
    // types of the fast case; anything else runs the first instruction alone, so the effect is
    // always that of the instructions one by one.
    Arith,          // [load], a, b, Add..Mod, [load, Add..Mod], the result pushed
    ArithStore,     // [load], a, b, Add..Mod, [load, Add..Mod], SetL or SetG z, Pop
    Compare,        // [load], a, b, Eq..GTE, the int 1 or 0 pushed
    CompareBranch,  // [load], a, b, Eq..GTE, JmpZ or JmpNZ t
    Move,           // a, SetL or SetG z, Pop
    Step,           // IncLA/DecLA/IncLB/DecLB/IncGA/DecGA/IncGB/DecGB z, Pop
    IndexLoad,      // index, Array, GetL or GetG z, the element pushed
    IndexStore,     // index, value, SwapTEXT, Array, SetL or SetG z, Pop
    Return,         // a, SetRet (or SetRet0 alone), then PopN p, UnLink, Ret n
    // Instruction pairs that keep their own handlers.
    CallLink,       // Call t, where t holds Link n
    AppendLiteral,  // CString k, Add: appends the literal without a temporary copy
    AppendInt,      // ToString, Add: appends an int's digits without a temporary string
};
inline constexpr int kDecodedKindCount = static_cast<int>(DecodedKind::AppendInt) + 1;

// Where an operand or a result lives, as one computation without a branch: a slot of the
// current frame (a local or a temporary, whose height is known) is the frame's base plus an
// offset; a fixed cell (a global, or a constant of the decoded code) has the offset as its
// address and a mask of zero.
struct Place {
    std::intptr_t offset = 0;
    std::uintptr_t frameMask = 0;

    Value* in(Value* frame) const {
        return reinterpret_cast<Value*>((reinterpret_cast<std::uintptr_t>(frame) & frameMask) +
                                        static_cast<std::uintptr_t>(offset));
    }
};

struct DecodedOp {
    std::int32_t operand = 0;  // the first instruction's operand, sign- or zero-extended
    std::uint32_t next = 0;    // the address after the first instruction
    DecodedKind kind = DecodedKind::End;
    std::uint8_t op = 0;  // the opcode byte at this address
    // A comparison (plain, or the one of a register operation) as the outcomes it is true for:
    // bit 0 when the left side is less, bit 1 when equal, bit 2 when greater.
    std::uint8_t outcomes = 0;
    // CompareBranch: the outcomes for which it goes on to `onward` rather than to `target`.
    std::uint8_t branchOutcomes = 0;
    std::uint8_t runOperator = 0;  // Add..Mod or Eq..GTE of Arith(Store) and Compare(Branch)

    // Register operations (and CallLink: onward, count).
    std::uint32_t onward = 0;       // the address after the instructions it stands for
    std::uint32_t intOnward = 0;    // Arith: where an int result goes on (past a ToInt)
    std::uint32_t floatOnward = 0;  // Arith: where a float result goes on (past a ToFloat)
    std::uint32_t target = 0;       // CompareBranch: where it goes when the test fails
    std::int32_t height = 0;        // the stack height above the frame where it starts
    std::int32_t after = 0;         // ... and where it ends
    std::int32_t room = 0;          // the most Values above `height` its instructions push
    // The same three as byte offsets from the frame: where the stack top must be, how far the
    // stack must reach, where the top is left.
    std::intptr_t topBytes = 0;
    std::intptr_t reachBytes = 0;
    std::intptr_t afterBytes = 0;
    // Arith, ArithStore, Compare, CompareBranch: a load pushed first, before the two operands
    // (the `s` of `s + i * j`), which stays on the stack below the result.
    bool pushesFirst = false;
    // Arith and ArithStore: a second operator applied to the result, with the load `c` on its
    // right (i * j % 7), or with foldsFirst the value pushed first on its left (s + i * j),
    // whose slot the result then takes.
    std::uint8_t chainOperator = 0;
    bool foldsFirst = false;
    // Step: +1 or -1. Return: the Values of PopN.
    // CallLink: Link's n. Return: Ret's n.
    std::int32_t delta = 0;
    std::int32_t count = 0;
    // IndexLoad and IndexStore: the array's first cell as its instruction names it and the
    // number of cells an index may reach from cell 0 (the globals, or the frame's height).
    std::int32_t first = 0;
    std::int32_t limit = 0;
    Place a;       // the left operand; the index of IndexLoad and IndexStore; Return's value
    Place b;       // the right operand; the value IndexStore stores; where IndexLoad's element goes
    Place d;       // where the result goes; Move's and Step's cell; the array's cell 0 of an index
    Place pushed;  // what pushesFirst pushes
    Place c;       // the other operand of chainOperator
};

struct DecodedCode {
    // codeSize + 1 entries: every address of the code, even one inside an operand (a jump may
    // land there), and the address just past it.
    std::vector<DecodedOp> ops;
    // The constants that register operations name (their Places point into it).
    std::vector<Value> constants;
};

// Decodes the code. With translate, a Jmp to a well-formed Jmp goes straight to the final
// target, following at most a few links; an instruction followed by a Jmp goes on at its target
// (except Call, whose return address is the next address, Array, whose successor takes the
// element offset, and CallBI); and every address whose stack height above the frame the
// translation can prove (stack_heights.h) becomes a register operation where its instructions
// form one. The float table (4-byte little-endian entries) gives the float constants; a CFloat
// whose index lies past it is never translated, nor a global past the cells given. Without
// translate every entry stays plain: operands and successors only.
DecodedCode decodeCode(std::span<const std::uint8_t> code, std::span<const std::uint8_t> floatTable,
                       std::span<Value> globals, bool translate);

}  // namespace zintra
