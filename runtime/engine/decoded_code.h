// The applet's code decoded once before it runs: one entry for every byte address, with its
// operand read and its successor known; and, where the stack height is known, the stack
// instructions from that address translated into one register operation.
#pragma once

#include <cstdint>
#include <limits>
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
    // pushing them; the two operands of an operator may also be elements of arrays
    // (`a[j] < a[i]`), indexed by such a place. The stack stands as high as the translation found
    // it wherever one runs (the code is closed, see decodeCode), and the room its frame was made
    // with covers what it pushes. Its fast case applies when the operands have the types it
    // takes; anything else runs the first instruction alone, so the effect is always that of the
    // instructions one by one.
    Arith,               // [load], a, b, Add..Mod, [[load], Add..Mod, [[load], Add..Mod]], pushed
    ArithStore,          // the same, then SetL or SetG z, Pop
    Compare,             // [load], a, b, Eq..GTE, the int 1 or 0 pushed
    CompareBranch,       // [load], a, b, Eq..GTE, JmpZ or JmpNZ t
    ArithBranch,         // a, b, Add..Mod, load c, Eq..GTE, JmpZ or JmpNZ t: (a op b) against c
    LogicBranch,         // a, b, And or Or, JmpZ or JmpNZ t
    CompareLogicBranch,  // c below, [load], a, b, Eq..GTE, And or Or, JmpZ or JmpNZ t
    CompareLogic,        // c below, a, b, Eq..GTE, And or Or: the truth pushed in c's place
    Move,                // a, SetL or SetG z, Pop
    Step,                // IncLA/DecLA/IncLB/DecLB/IncGA/DecGA/IncGB/DecGB z, Pop
    StepBranch,          // a Step, then the CompareBranch of two loads it goes on to: i++, i < n
    ArithStoreBranch,    // an ArithStore to z, then the CompareBranch of z it goes on to
    IndexLoad,           // index, Array, GetL or GetG z, the element pushed
    IndexStore,          // index, value, SwapTEXT, Array, SetL or SetG z, Pop
    Return,              // a, SetRet (or SetRet0 alone), then PopN p, UnLink, Ret n
    Push,                // a load pushed alone, [ToInt..ToString]: a call's argument, a built-in's
    CharAt,    // s, [ToString], i, [ToInt], CallBI strgetc, [SetL or SetG z, Pop]: the char
    LengthOf,  // s, [ToString], CallBI strlen, [SetL or SetG z, Pop]: the string's length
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

// An operand that is an element of an array, `index, Array, GetL or GetG z`: the operand's
// place holds the index, and the element lies that many cells past the array's first.
struct ElementOf {
    Place array;             // cell 0 of the array's instruction (a frame's or the globals)
    std::int32_t first = 0;  // z: the array's first cell from cell 0
    std::int32_t limit = 0;  // how far from cell 0 an element may lie
};

// What a register operation (and an instruction pair with its own handler) needs beyond its
// entry, kept apart so that the entries of the plain instructions stay small and the loop's
// entries share cache lines.
struct RegisterOperation {
    // Where the stack top stands and where the top is left: byte offsets from the frame.
    std::intptr_t topBytes = 0;
    std::intptr_t afterBytes = 0;
    // The left operand; the index of IndexLoad and IndexStore; Return's value; the string of
    // CharAt and LengthOf.
    Place a;
    // The right operand; the value IndexStore stores; where IndexLoad's element goes; CharAt's
    // index.
    Place b;
    Place d;  // where the result goes; Move's and Step's cell
    // CompareBranch and ArithBranch: the outcomes for which it goes on to `onward` rather than to
    // `otherOnward`. LogicBranch and CompareLogicBranch: 1 when it goes on to `onward` if the
    // condition holds, 0 if it does not.
    std::uint8_t branchOutcomes = 0;
    // Arith, ArithStore, Compare, CompareBranch: a load pushed first, before the two operands
    // (the `s` of `s + i * j`), which stays on the stack below the result.
    bool pushesFirst = false;
    // Arith and ArithStore: a second operator applied to the result, with the load `c` on its
    // right (i * j % 7), or with foldsFirst the value pushed first on its left (s + i * j),
    // whose slot the result then takes. CompareLogic(Branch): And or Or, with the truth in `c`.
    std::uint8_t chainOperator = 0;
    bool foldsFirst = false;
    // Arith and ArithStore: a third operator on the result of the second, with `third` on its
    // left (thirdOnLeft: after a second with a load, the value pushed first or the temporary
    // below the operands, whose slot the result then takes: s + i * j % 7) or on its right (a
    // load: x * x - y * y + c, 2.0 * x * y + c).
    std::uint8_t thirdOperator = 0;
    bool thirdOnLeft = false;
    // Move and Return: the value is a temporary the operation consumes, so it moves rather
    // than being copied.
    bool takesTemporary = false;
    // Arith: a ToFloat follows, so an int result is pushed as the float nearest to it.
    bool floatResult = false;
    // CharAt and LengthOf: the result goes into the cell `d` rather than onto the stack.
    bool toCell = false;
    // Arith, ArithStore, Compare, CompareBranch, CompareLogic(Branch), ArithBranch, Move and
    // IndexStore: bit 0 when `a` is the index of an element of elementA (never IndexStore's),
    // bit 1 when `b` is one of elementB (Move's never).
    std::uint8_t elements = 0;
    // Step: +1 or -1. Return: the Values of PopN. Push: the tag its conversion makes, or -1
    // when no conversion follows.
    std::int32_t delta = 0;
    // CallLink: Link's n. Return: Ret's n.
    std::int32_t count = 0;
    // CallLink: the room the callee's frame needs, as its Link's entry says. StepBranch and
    // ArithStoreBranch: the address of the test (first), where it goes on when the test takes
    // other than two ints.
    std::int32_t first = 0;
    std::int32_t limit = 0;
    Place pushed;  // what pushesFirst pushes
    // The other operand of chainOperator; what ArithBranch and ArithStoreBranch compare with;
    // the truth that CompareLogicBranch joins.
    Place c;
    Place third;  // the other operand of thirdOperator
    // The arrays that `elements` names; IndexLoad's and IndexStore's array in elementA.
    ElementOf elementA;
    ElementOf elementB;
    // With elements: the entry in DecodedCode::alternatives its address has without them.
    std::int32_t alternative = -1;
};

// One entry for every code address: 32 bytes, two to a cache line.
struct DecodedOp {
    std::int32_t operand = 0;  // the first instruction's operand, sign- or zero-extended
    std::uint32_t next = 0;    // the address after the first instruction
    DecodedKind kind = DecodedKind::End;
    std::uint8_t op = 0;  // the opcode byte at this address
    // A comparison (plain, or the one of a register operation) as the outcomes it is true for:
    // bit 0 when the left side is less, bit 1 when equal, bit 2 when greater.
    std::uint8_t outcomes = 0;
    std::uint8_t runOperator = 0;  // the operator of Arith(Store), Compare(Branch), LogicBranch
    std::uint32_t operation = 0;   // the place of `details` in the table, while it fills
    // A register operation or a pair: its entry in DecodedCode::operations, reached with one
    // load instead of an index into the table.
    const RegisterOperation* details = nullptr;
    // Where a register operation or pair goes on: the address after the instructions it stands
    // for (Arith: with an int result, past a ToInt that follows). otherOnward: where an
    // operation that branches goes when its test fails, where Arith goes with a float result
    // (past a ToFloat). Kept here: the next address is on the loop's critical path, and a load
    // through `details` would lengthen it. A plain Link's onward is the room its function's frame
    // needs (the greatest height its code reaches above the frame), 0 when not known.
    std::uint32_t onward = 0;
    std::uint32_t otherOnward = 0;
};

// An instruction run alone: not undefined, cut short or past the code, nor translated.
inline bool isPlain(const DecodedOp& d) {
    return d.kind < DecodedKind::Undefined;
}

// Where a Ret may land in translated code: how far above the frame the stack top stands there,
// and how far the frame's room reaches, both in bytes as the interpreter's pointers differ.
// Where no Ret may land with the register operations still running, the height is one no stack
// ever has.
struct Landing {
    static constexpr std::intptr_t kNowhere = std::numeric_limits<std::intptr_t>::min();
    std::intptr_t heightBytes = kNowhere;
    std::intptr_t roomBytes = 0;
};

struct DecodedCode {
    // codeSize + 1 entries: every address of the code, even one inside an operand (a jump may
    // land there), and the address just past it.
    std::vector<DecodedOp> ops;
    // What the register operations and pairs need beyond their entries.
    std::vector<RegisterOperation> operations;
    // The constants that register operations name (their Places point into it).
    std::vector<Value> constants;
    // For each operation that takes an element as an operand, the entry its address has when
    // translated without elements: what the interpreter goes back to, for the rest of the run,
    // once its fast case does not apply (a string to append, an index that is no int), so that
    // the loads of the elements keep theirs.
    std::vector<DecodedOp> alternatives;
    // The room the frame of the code from address 0 needs, as a Link's onward says.
    std::int32_t mostAtStart = 0;
    // By address, when the code is translated: a Ret's return address must be one where the
    // stack stands as the translation found, which is the only check the register operations
    // rely on (see decodeCode). Empty otherwise.
    std::vector<Landing> landings;

    const RegisterOperation& operationAt(std::uint32_t at) const {
        return operations[ops[at].operation];
    }
};

// Decodes the code. With translate, a Jmp to a well-formed Jmp goes straight to the final
// target, following at most a few links; an instruction followed by a Jmp goes on at its target
// (except Call, whose return address is the next address, Array, whose successor takes the
// element offset, and CallBI); and every address whose stack height above the frame the
// translation can prove (stack_heights.h) becomes a register operation where its instructions
// form one. All of that only when the code is closed: then the stack stands at the proven
// height wherever a register operation runs, as long as every Ret lands as `landings` says, so
// that no operation checks the height or the frame's room itself. Code that is not closed (no
// compiled applet) stays plain. The float table (4-byte little-endian entries) gives the float
// constants; a CFloat whose index lies past it is never translated, nor a global past the cells
// given. Without translate every entry stays plain: operands and successors only.
DecodedCode decodeCode(std::span<const std::uint8_t> code, std::span<const std::uint8_t> floatTable,
                       std::span<Value> globals, bool translate);

}  // namespace zintra
