// Decoding the code once: operands, successors, jump chains, and the translation of the stack
// instructions into register operations.
#include "runtime/engine/decoded_code.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/applet_format.h"
#include "core/builtin_catalogue.h"
#include "core/opcodes.h"
#include "runtime/engine/stack_heights.h"

namespace zintra {

namespace {

bool isComparison(std::uint8_t op) {
    return op >= static_cast<std::uint8_t>(Op::Eq) && op <= static_cast<std::uint8_t>(Op::GTE);
}

bool isLogic(std::uint8_t op) {
    return op == static_cast<std::uint8_t>(Op::And) || op == static_cast<std::uint8_t>(Op::Or);
}

std::uint8_t outcomesOf(std::uint8_t comparison) {
    switch (static_cast<Op>(comparison)) {
        case Op::Eq:
            return 0b010;
        case Op::NEq:
            return 0b101;
        case Op::LT:
            return 0b001;
        case Op::LTE:
            return 0b011;
        case Op::GT:
            return 0b100;
        default:
            return 0b110;
    }
}

bool isArithmetic(std::uint8_t op) {
    return op >= static_cast<std::uint8_t>(Op::Add) && op <= static_cast<std::uint8_t>(Op::Mod);
}

DecodedOp decodeOne(std::span<const std::uint8_t> code, std::uint32_t at) {
    DecodedOp d;
    if (at >= code.size()) return d;  // End
    d.op = code[at];
    if (!isOpcode(d.op)) {
        d.kind = DecodedKind::Undefined;
        return d;
    }
    const Op op = static_cast<Op>(d.op);
    const int width = operandWidth(op);
    if (code.size() - at - 1 < static_cast<std::size_t>(width)) {
        d.kind = DecodedKind::Truncated;
        return d;
    }
    const std::uint8_t* operand = code.data() + at + 1;
    if (width == 4)
        d.operand = readI32BE(operand);
    else if (width == 2)
        d.operand = readU16BE(operand);
    else if (width == 1)
        d.operand = op == Op::CChar ? static_cast<std::int8_t>(operand[0]) : operand[0];
    d.kind = static_cast<DecodedKind>(d.op);
    d.next = at + 1 + static_cast<std::uint32_t>(width);
    return d;
}

bool is(const DecodedOp& d, Op op) {
    return d.kind == static_cast<DecodedKind>(op);
}

bool isPlainArithmetic(const DecodedOp& d) {
    return isPlain(d) && isArithmetic(d.op);
}

// A Jmp to a well-formed Jmp jumps on to that one's target; a chain is followed a few links.
void threadJump(std::vector<DecodedOp>& ops, std::uint32_t at) {
    DecodedOp& d = ops[at];
    if (!is(d, Op::Jmp)) return;
    for (int link = 0; link < 4; ++link) {
        const auto target = static_cast<std::uint32_t>(d.operand);
        if (target >= ops.size() - 1 || !is(ops[target], Op::Jmp)) return;
        const auto onward = static_cast<std::uint32_t>(ops[target].operand);
        if (onward >= ops.size() - 1) return;  // that Jmp reports its own bad target
        d.operand = static_cast<std::int32_t>(onward);
    }
}

// Where a path goes on, skipping a well-formed Jmp found there (its chain already followed): a
// Jmp does nothing but move on.
std::uint32_t pastJump(const std::vector<DecodedOp>& ops, std::uint32_t at) {
    if (at < ops.size() - 1 && is(ops[at], Op::Jmp) &&
        static_cast<std::uint32_t>(ops[at].operand) < ops.size() - 1)
        return static_cast<std::uint32_t>(ops[at].operand);
    return at;
}

// How far a number of Values reaches, in bytes.
std::intptr_t bytesOf(std::int32_t values) {
    return static_cast<std::intptr_t>(values) * static_cast<std::intptr_t>(sizeof(Value));
}

Place frameSlot(std::int32_t index) {
    return {bytesOf(index), ~std::uintptr_t{0}};
}

Place fixedCell(const Value* cell) {
    return {reinterpret_cast<std::intptr_t>(cell), 0};
}

// Translates, at each address whose stack height is known, the instructions from there into one
// register operation when they form one: up to two loads of places (a local below the height, a
// global or a constant) that the operation names instead of pushing, the temporaries below them
// for the operands they leave out, then the operator, and where its result goes.
class Translator {
  public:
    Translator(std::vector<DecodedOp>& ops, std::vector<RegisterOperation>& operations,
               std::span<const std::uint8_t> floats, std::span<Value> globals,
               std::vector<Value>& constants)
        : m_ops(ops),
          m_operations(operations),
          m_floats(floats),
          m_globals(globals),
          m_constants(constants),
          m_constantAt(ops.size(), -1) {
        // One constant for each constant instruction and the 0 of SetRet0, reserved at once so
        // that the Places pointing into them stay valid.
        std::size_t count = 1;
        for (const DecodedOp& d : ops)
            if (is(d, Op::CInt) || is(d, Op::CChar) || is(d, Op::CFloat)) ++count;
        m_constants.reserve(count);
        m_constants.push_back(makeInt(0));
    }

    bool translateElements(DecodedOp& d, std::uint32_t at, std::int32_t height);
    void translate(std::uint32_t at, std::int32_t height);
    void translatePush(std::uint32_t at, std::int32_t height);
    void translateTextCall(std::uint32_t at, std::int32_t height);
    void joinTest(std::uint32_t at);

  private:
    bool load(std::uint32_t at, std::int32_t height, Place& place);
    bool elementLoad(std::uint32_t at, std::int32_t height, Place& index, ElementOf& element,
                     std::uint32_t& after);
    bool arrayAccess(std::uint32_t at, std::int32_t below, ElementOf& element,
                     std::uint32_t& after) const;
    bool folds(RegisterOperation& r, std::uint32_t at, std::int32_t& base, Place& into) const;

    bool cell(const DecodedOp& d, std::int32_t below, Place& place) const;
    std::uint32_t pastConversion(std::uint32_t at, Op conversion) const {
        return is(m_ops[at], conversion) ? m_ops[at].next : at;
    }
    bool popsAfter(std::uint32_t at) const { return is(m_ops[at], Op::Pop); }
    // A JmpZ or JmpNZ whose target lies in the code.
    bool isBranch(const DecodedOp& d) const {
        return (is(d, Op::JmpZ) || is(d, Op::JmpNZ)) &&
               static_cast<std::uint32_t>(d.operand) < m_ops.size() - 1;
    }
    std::uint32_t past(std::uint32_t at) const { return pastJump(m_ops, at); }
    // The constant a load at `at` pushes, one for each address: the reserved room is never
    // outgrown, so no Place moves.
    Place constant(std::uint32_t at, const Value& v) {
        if (m_constantAt[at] < 0) {
            // A new kind of constant load counted nowhere above would move every Place.
            if (m_constants.size() == m_constants.capacity()) std::abort();
            m_constantAt[at] = static_cast<std::int32_t>(m_constants.size());
            m_constants.push_back(v);
        }
        return fixedCell(&m_constants[static_cast<std::size_t>(m_constantAt[at])]);
    }
    bool arrayOf(const DecodedOp& access, std::int32_t below, ElementOf& array) const;
    bool truthTest(DecodedOp& d, RegisterOperation& r, std::uint32_t at, std::int32_t height,
                   std::int32_t after);
    void indexStore(DecodedOp& d, RegisterOperation& r, const DecodedOp& op, std::int32_t base,
                    std::int32_t height);
    void translateReturn(DecodedOp& d, RegisterOperation& r, std::int32_t height,
                         std::int32_t after, std::uint32_t from);
    void binary(DecodedOp& d, RegisterOperation& r, const DecodedOp& op, const Place (&operands)[2],
                std::int32_t base, std::int32_t height, std::uint8_t elements = 0);
    void finish(DecodedOp& d, RegisterOperation& r, DecodedKind kind, std::int32_t height,
                std::int32_t after, std::uint32_t onward);
    void finishBranch(DecodedOp& d, RegisterOperation& r, DecodedKind kind, std::int32_t height,
                      std::int32_t after, const DecodedOp& branch);
    void finishComparisonBranch(DecodedOp& d, RegisterOperation& r, DecodedKind kind,
                                std::int32_t height, std::int32_t after, const DecodedOp& branch);

    std::vector<DecodedOp>& m_ops;
    std::vector<RegisterOperation>& m_operations;
    std::span<const std::uint8_t> m_floats;
    std::span<Value> m_globals;
    std::vector<Value>& m_constants;
    std::vector<std::int32_t> m_constantAt;
};

// A load the operation can name: GetL of a local below the height, GetG, CInt, CChar, or a
// CFloat found in the float table.
bool Translator::load(std::uint32_t at, std::int32_t height, Place& place) {
    const DecodedOp& d = m_ops[at];
    if (is(d, Op::GetL) || is(d, Op::GetG)) return cell(d, height, place);
    if (is(d, Op::CInt)) {
        place = constant(at, makeInt(d.operand));
        return true;
    }
    if (is(d, Op::CChar)) {
        place = constant(at, makeChar(static_cast<std::int8_t>(d.operand)));
        return true;
    }
    if (is(d, Op::CFloat) && static_cast<std::size_t>(d.operand) < m_floats.size() / 4) {
        const std::uint32_t bits =
            readU32LE(m_floats.data() + 4 * static_cast<std::size_t>(d.operand));
        place = constant(at, makeFloat(std::bit_cast<float>(bits)));
        return true;
    }
    return false;
}

// Whether the arithmetic at `at` folds the result into the value pushed first or the temporary
// below the operands: the place of that one in `into`, and the result moves to its slot (base
// one lower, nothing pushed first).
bool Translator::folds(RegisterOperation& r, std::uint32_t at, std::int32_t& base,
                       Place& into) const {
    if (!(r.pushesFirst || base >= 1) || !isPlainArithmetic(m_ops[at])) return false;
    into = r.pushesFirst ? r.pushed : frameSlot(base - 1);
    r.pushesFirst = false;
    --base;
    return true;
}

// The array that `Array, GetL or GetG z` at `at` takes an element of, and where the instructions
// go on. A local array's element must lie below `below`, where the stack stands once Array has
// taken the index.
bool Translator::arrayAccess(std::uint32_t at, std::int32_t below, ElementOf& element,
                             std::uint32_t& after) const {
    if (!is(m_ops[at], Op::Array)) return false;
    const DecodedOp& access = m_ops[m_ops[at].next];
    if (!(is(access, Op::GetL) || is(access, Op::GetG)) || !arrayOf(access, below, element))
        return false;
    after = access.next;
    return true;
}

// An element pushed by `index, Array, GetL or GetG z` with the index a load of a place below
// `height`: the index's place, the array, and where the instructions go on.
bool Translator::elementLoad(std::uint32_t at, std::int32_t height, Place& index,
                             ElementOf& element, std::uint32_t& after) {
    const DecodedOp& d = m_ops[at];
    return (is(d, Op::GetL) || is(d, Op::GetG) || is(d, Op::CInt)) && load(at, height, index) &&
           arrayAccess(d.next, height, element, after);
}

// The cell a GetL, SetL, GetG, SetG or step names: a local below `below`, or a global.
bool Translator::cell(const DecodedOp& d, std::int32_t below, Place& place) const {
    const Op op = static_cast<Op>(d.op);
    const bool local = op == Op::GetL || op == Op::SetL || op == Op::IncLA || op == Op::DecLA ||
                       op == Op::IncLB || op == Op::DecLB;
    if (local) {
        if (d.operand >= below) return false;
        place = frameSlot(d.operand);
        return true;
    }
    if (static_cast<std::size_t>(d.operand) >= m_globals.size()) return false;
    place = fixedCell(&m_globals[static_cast<std::size_t>(d.operand)]);
    return true;
}

// Completes the operation from d's address and enters it.
void Translator::finish(DecodedOp& d, RegisterOperation& r, DecodedKind kind, std::int32_t height,
                        std::int32_t after, std::uint32_t onward) {
    r.takesTemporary = after < height;
    r.topBytes = bytesOf(height);
    r.afterBytes = bytesOf(after);
    d.onward = past(onward);
    d.otherOnward = d.onward;
    d.kind = kind;
    d.operation = static_cast<std::uint32_t>(m_operations.size());
    m_operations.push_back(r);
}

// Completes an operation that ends in the JmpZ or JmpNZ `branch`: it goes on past the branch,
// or to its target.
void Translator::finishBranch(DecodedOp& d, RegisterOperation& r, DecodedKind kind,
                              std::int32_t height, std::int32_t after, const DecodedOp& branch) {
    finish(d, r, kind, height, after, branch.next);
    d.otherOnward = past(static_cast<std::uint32_t>(branch.operand));
}

// The same for one whose comparison (d.outcomes) decides the branch: JmpNZ goes on when the
// comparison fails.
void Translator::finishComparisonBranch(DecodedOp& d, RegisterOperation& r, DecodedKind kind,
                                        std::int32_t height, std::int32_t after,
                                        const DecodedOp& branch) {
    r.branchOutcomes = is(branch, Op::JmpNZ) ? d.outcomes ^ 0b111 : d.outcomes;
    finishBranch(d, r, kind, height, after, branch);
}

// An operator with its two operands; the result is pushed at `base`, stored into a cell, or
// decides a branch.
void Translator::binary(DecodedOp& d, RegisterOperation& r, const DecodedOp& op,
                        const Place (&operands)[2], std::int32_t base, std::int32_t height,
                        std::uint8_t elements) {
    const DecodedOp& then = m_ops[op.next];
    r.a = operands[0];
    r.b = operands[1];
    r.elements = elements;
    d.runOperator = op.op;
    const bool branches = isBranch(then);
    if (isLogic(op.op)) {
        // && and || of two conditions, tested at once: JmpZ goes on when it holds.
        if (!branches || r.pushesFirst) return;
        r.branchOutcomes = is(then, Op::JmpZ) ? 1 : 0;
        finishBranch(d, r, DecodedKind::LogicBranch, height, base, then);
        return;
    }
    if (isComparison(op.op)) {
        d.outcomes = outcomesOf(op.op);
        if (branches) {
            finishComparisonBranch(d, r, DecodedKind::CompareBranch, height, base, then);
            return;
        }
        // A comparison joined by && or || to the truth of what comes before, which lies below
        // its operands: the last of a condition, with the branch on it, or one inside a longer
        // condition, whose truth takes the place of the one below.
        const DecodedOp& branch = m_ops[then.next];
        if (!r.pushesFirst && base >= 1 && isPlain(then) && isLogic(then.op)) {
            r.c = frameSlot(base - 1);
            r.chainOperator = then.op;
            if (!isBranch(branch)) {
                finish(d, r, DecodedKind::CompareLogic, height, base, then.next);
                return;
            }
            r.branchOutcomes = is(branch, Op::JmpZ) ? 1 : 0;
            finishBranch(d, r, DecodedKind::CompareLogicBranch, height, base - 1, branch);
            return;
        }
        r.d = frameSlot(base);
        finish(d, r, DecodedKind::Compare, height, base + 1, op.next);
        return;
    }
    // A load after the operator may name only a local the operation leaves as it is: below
    // the slot of its result (and of the value it pushes first), where plain instructions would
    // read what the operation wrote.
    const std::int32_t untouched = std::min(base, height);
    // The result compared with a load, and a branch on it: i * i <= n.
    std::uint32_t rest = op.next;
    Place right;
    if (!r.pushesFirst && load(rest, untouched, right)) {
        const DecodedOp& comparison = m_ops[m_ops[rest].next];
        const DecodedOp& branch = m_ops[comparison.next];
        if (isPlain(comparison) && isComparison(comparison.op) && isBranch(branch)) {
            r.c = right;
            d.outcomes = outcomesOf(comparison.op);
            finishComparisonBranch(d, r, DecodedKind::ArithBranch, height, base, branch);
            return;
        }
    }
    // A second operator on the result: one that folds it into the value pushed first or the
    // temporary below its operands (x * x + y * y), whose slot the result then takes, or one
    // with a load on its right; then a third of either kind, the fold only after a load. A load
    // after an operator names only a local below where the result then lies.
    if (folds(r, rest, base, r.c)) {
        r.chainOperator = m_ops[rest].op;
        r.foldsFirst = true;
        rest = m_ops[rest].next;
        if (load(rest, std::min(base, height), right) &&
            isPlainArithmetic(m_ops[m_ops[rest].next])) {
            r.thirdOperator = m_ops[m_ops[rest].next].op;
            r.third = right;
            rest = m_ops[m_ops[rest].next].next;
        }
    } else if (load(rest, untouched, right) && isPlainArithmetic(m_ops[m_ops[rest].next])) {
        r.chainOperator = m_ops[m_ops[rest].next].op;
        r.c = right;
        rest = m_ops[m_ops[rest].next].next;
        if (folds(r, rest, base, r.third)) {
            r.thirdOperator = m_ops[rest].op;
            r.thirdOnLeft = true;
            rest = m_ops[rest].next;
        } else if (load(rest, untouched, right) && isPlainArithmetic(m_ops[m_ops[rest].next])) {
            r.thirdOperator = m_ops[m_ops[rest].next].op;
            r.third = right;
            rest = m_ops[m_ops[rest].next].next;
        }
    }
    const DecodedOp& after = m_ops[rest];
    Place store;
    if ((is(after, Op::SetL) || is(after, Op::SetG)) && popsAfter(after.next) &&
        cell(after, base, store)) {
        r.d = store;
        finish(d, r, DecodedKind::ArithStore, height, base, m_ops[after.next].next);
        return;
    }
    r.d = frameSlot(base);
    // A ToInt after an int result, or a ToFloat after a float one, changes nothing; a ToFloat
    // after an int result is done at once.
    const DecodedOp& conversion = m_ops[past(rest)];
    r.floatResult = is(conversion, Op::ToFloat);
    finish(d, r, DecodedKind::Arith, height, base + 1, rest);
    if (is(conversion, Op::ToInt)) d.onward = past(conversion.next);
    if (is(conversion, Op::ToFloat)) d.onward = d.otherOnward = past(conversion.next);
}

// The array an indexed access (GetL, SetL, GetG or SetG z after Array) names: its cell 0, the
// index of its first cell, and how far from cell 0 an element may lie (a local one below
// `below`, where the stack ends or the value being stored lies).
bool Translator::arrayOf(const DecodedOp& access, std::int32_t below, ElementOf& array) const {
    const Op op = static_cast<Op>(access.op);
    array.first = access.operand;
    if (op == Op::GetL || op == Op::SetL) {
        array.array = frameSlot(0);
        array.limit = below;
        return true;
    }
    if (m_globals.empty()) return false;
    array.array = fixedCell(m_globals.data());
    array.limit = static_cast<std::int32_t>(m_globals.size());
    return true;
}

// A branch on the truth of the value in r.a, `[Not], JmpZ or JmpNZ t` from `at`, as its
// comparison with the int 0: a number or a char is true when it is not 0 (with Not, when it
// is). A value with no order against 0 (a string) takes the instructions.
bool Translator::truthTest(DecodedOp& d, RegisterOperation& r, std::uint32_t at,
                           std::int32_t height, std::int32_t after) {
    const bool negated = is(m_ops[at], Op::Not);
    const DecodedOp& branch = m_ops[negated ? m_ops[at].next : at];
    if (!isBranch(branch)) return false;
    r.b = fixedCell(&m_constants.front());
    d.runOperator = static_cast<std::uint8_t>(negated ? Op::Eq : Op::NEq);
    d.outcomes = outcomesOf(d.runOperator);
    finishComparisonBranch(d, r, DecodedKind::CompareBranch, height, after, branch);
    return true;
}

// The index in r.a, the value in r.b, then `SwapTEXT, Array, SetL or SetG z, Pop` from `op`:
// the value stored into the element, both popped; `base` is where the index lies.
void Translator::indexStore(DecodedOp& d, RegisterOperation& r, const DecodedOp& op,
                            std::int32_t base, std::int32_t height) {
    const DecodedOp& array = m_ops[op.next];
    if (!is(array, Op::Array)) return;
    const DecodedOp& store = m_ops[array.next];
    if (!(is(store, Op::SetG) || is(store, Op::SetL)) || !popsAfter(store.next)) return;
    // A local element must lie below the value being stored, which the Pop releases.
    if (!arrayOf(store, base, r.elementA)) return;
    finish(d, r, DecodedKind::IndexStore, height, base, m_ops[store.next].next);
}

// The value (in r.a) set as the result, then from `from` on: PopN p if any, UnLink, Ret n.
void Translator::translateReturn(DecodedOp& d, RegisterOperation& r, std::int32_t height,
                                 std::int32_t after, std::uint32_t from) {
    std::uint32_t at = past(from);
    std::int32_t popped = 0;
    if (is(m_ops[at], Op::PopN)) {
        popped = m_ops[at].operand;
        at = past(m_ops[at].next);
    }
    if (!is(m_ops[at], Op::UnLink)) return;
    const DecodedOp& ret = m_ops[past(m_ops[at].next)];
    // The frame link, the return address and Ret's arguments must lie in the frame, under what
    // PopN takes: the frame never starts below the stack's base.
    if (!is(ret, Op::Ret) || after - popped - 2 < ret.operand) return;
    r.delta = popped;
    r.count = ret.operand;
    finish(d, r, DecodedKind::Return, height, after, 0);
}

// An operator whose operands include an element of an array, indexed by a load (a[j] < a[i],
// len[j] + 1) or by the temporary on top of the stack (c + grid[y * w + x]); the other operand a
// load or a temporary. False when the instructions from `at` are no such operation.
bool Translator::translateElements(DecodedOp& d, std::uint32_t at, std::int32_t height) {
    struct Operand {
        Place place;  // the value, or an element's index
        ElementOf array;
        bool element = false;
    };
    // What the operator may take: up to two temporaries on top of the stack, then the loads.
    Operand operands[4];
    std::int32_t count = 0;
    for (std::int32_t slot = std::max(0, height - 2); slot < height; ++slot)
        operands[count++].place = frameSlot(slot);
    const std::int32_t temporaries = count;
    std::uint32_t p = at;
    std::int32_t below = height;  // the locals a load may name
    std::uint32_t after = 0;
    if (count > 0 && arrayAccess(at, height - 1, operands[count - 1].array, after)) {
        // The index on top: Array takes it and the element takes its slot.
        operands[count - 1].element = true;
        below = height - 1;
        p = after;
    }
    while (count - temporaries < 2) {
        Operand& o = operands[count];
        if (elementLoad(p, below, o.place, o.array, after)) {
            o.element = true;
            p = after;
        } else if (load(p, below, o.place)) {
            p = m_ops[p].next;
        } else {
            break;
        }
        ++count;
    }
    const DecodedOp& op = m_ops[p];
    if (count == 0 || op.kind >= DecodedKind::Undefined) return false;
    const Operand& last = operands[count - 1];
    if (last.element && count - temporaries <= 1) {
        // The element alone: an index on top is popped, and the stack is left at `leaves`.
        RegisterOperation r;
        r.a = last.place;
        r.elementA = last.array;
        r.elements = 1;
        const std::int32_t leaves = count > temporaries ? height : height - 1;
        // if (seen[i])
        if (is(op, Op::Not) || isBranch(op)) return truthTest(d, r, p, height, leaves);
        // x = a[i]: an element is no temporary, so a string is shared.
        if ((is(op, Op::SetL) || is(op, Op::SetG)) && popsAfter(op.next) && cell(op, leaves, r.d)) {
            finish(d, r, DecodedKind::Move, height, leaves, m_ops[op.next].next);
            m_operations[d.operation].takesTemporary = false;
            return true;
        }
    }
    if (count < 2) return false;
    const Operand& left = operands[count - 2];
    const Operand& right = operands[count - 1];
    if (!left.element && !right.element) return false;
    RegisterOperation r;
    r.elementA = left.array;
    r.elementB = right.array;
    const auto elements =
        static_cast<std::uint8_t>((left.element ? 1 : 0) | (right.element ? 2 : 0));
    // The temporaries the operator takes; its result goes to the lowest one's slot.
    const std::int32_t base = height - std::max(0, temporaries - (count - 2));
    if (is(op, Op::SwapTEXT) && !left.element) {
        // a[k] = b[j]: the value an element, the index a place.
        r.a = left.place;
        r.b = right.place;
        r.elements = elements;
        indexStore(d, r, op, base, height);
    } else if (isArithmetic(op.op) || isComparison(op.op)) {
        binary(d, r, op, {left.place, right.place}, base, height, elements);
    }
    return d.kind > DecodedKind::End;
}

void Translator::translate(std::uint32_t at, std::int32_t height) {
    DecodedOp& d = m_ops[at];
    if (d.kind >= DecodedKind::Undefined) return;
    const Op first = static_cast<Op>(d.op);
    RegisterOperation r;

    // i++; as a statement: the copy it pushes is popped at once.
    if (first >= Op::IncGA && first <= Op::DecLB) {
        if (!popsAfter(d.next) || !cell(d, height, r.d)) return;
        r.delta =
            first == Op::IncGA || first == Op::IncLA || first == Op::IncGB || first == Op::IncLB
                ? 1
                : -1;
        finish(d, r, DecodedKind::Step, height, height, m_ops[d.next].next);
        return;
    }
    if (first == Op::SetRet0) {
        r.a = fixedCell(&m_constants.front());
        translateReturn(d, r, height, height, d.next);
        return;
    }

    Place loads[2];
    bool floatConstant[2] = {false, false};
    bool toFloat[2] = {false, false};  // the load is converted by a ToFloat that follows it
    std::int32_t count = 0;
    std::uint32_t p = at;
    while (count < 2 && load(p, height, loads[count])) {
        floatConstant[count] = is(m_ops[p], Op::CFloat);
        p = m_ops[p].next;
        if (is(m_ops[p], Op::ToFloat)) {
            toFloat[count] = true;
            p = m_ops[p].next;
        }
        ++count;
    }
    const DecodedOp& op = m_ops[p];
    if (op.kind >= DecodedKind::Undefined) return;
    // The operands a binary instruction takes: the temporaries on top of the stack first, then
    // the loads.
    const std::int32_t temporaries = 2 - count;
    Place operands[2];
    for (std::int32_t i = 0; i < 2; ++i)
        operands[i] =
            i < temporaries ? frameSlot(height - temporaries + i) : loads[i - temporaries];
    const std::int32_t base = height - temporaries;

    if (toFloat[0] || toFloat[1]) {
        // (float) x * 0.5: the operation takes x as the float nearest to it whenever the other
        // operand is a float, so the ToFloat can go when that one is a float constant. Any
        // other shape is left to the instructions.
        const bool onlyOne = count == 2 ? toFloat[0] != toFloat[1] : toFloat[0];
        const std::int32_t other = count == 2 && toFloat[0] ? 1 : 0;
        const bool otherIsFloat = count == 2 && floatConstant[other] && !toFloat[other];
        if (!onlyOne || !otherIsFloat || !(isArithmetic(op.op) || isComparison(op.op))) return;
        if (base < 0) return;
        binary(d, r, op, operands, base, height);
        return;
    }
    if (isArithmetic(op.op) || isComparison(op.op) || isLogic(op.op)) {
        if (base < 0) return;
        binary(d, r, op, operands, base, height);
        return;
    }
    // if (done), while (!found): a load tested.
    if (count == 1) {
        r.a = loads[0];
        if (truthTest(d, r, p, height, height)) return;
        r = RegisterOperation{};
    }
    // A load pushed before two loads and their operator: s + i * j.
    Place third;
    if (count == 2 && load(p, height, third)) {
        const DecodedOp& after = m_ops[m_ops[p].next];
        if (isPlain(after) && (isArithmetic(after.op) || isComparison(after.op))) {
            r.pushesFirst = true;
            r.pushed = loads[0];
            binary(d, r, after, {loads[1], third}, height + 1, height);
            return;
        }
    }
    if (is(op, Op::SwapTEXT)) {
        if (base < 0) return;
        r.a = operands[0];
        r.b = operands[1];
        indexStore(d, r, op, base, height);
        return;
    }
    if (count > 1) return;
    const Op what = static_cast<Op>(op.op);
    // The one operand of a store, a return or an index: a load, or the temporary on top.
    const Place one = count == 1 ? loads[0] : frameSlot(height - 1);
    const std::int32_t below = count == 1 ? height : height - 1;  // where that one's slot is
    if (below < 0) return;

    if ((what == Op::SetL || what == Op::SetG) && popsAfter(op.next)) {
        if (!cell(op, below, r.d)) return;
        r.a = one;
        finish(d, r, DecodedKind::Move, height, below, m_ops[op.next].next);
        return;
    }
    if (what == Op::SetRet) {
        r.a = one;
        translateReturn(d, r, height, below, op.next);
        return;
    }
    std::uint32_t after = 0;
    if (arrayAccess(p, below, r.elementA, after)) {
        // The element goes where the index was (or above, for a loaded index).
        r.a = one;
        r.b = frameSlot(below);
        finish(d, r, DecodedKind::IndexLoad, height, below + 1, after);
        return;
    }
}

// A load that no operation takes, pushed alone with the conversion that may follow it, as
// the arguments of calls are.
void Translator::translatePush(std::uint32_t at, std::int32_t height) {
    DecodedOp& d = m_ops[at];
    RegisterOperation r;
    if (!isPlain(d) || !load(at, height, r.a)) return;
    std::uint32_t onward = d.next;
    r.delta = -1;
    const DecodedOp& conversion = m_ops[onward];
    if (isPlain(conversion) && conversion.op >= static_cast<std::uint8_t>(Op::ToInt) &&
        conversion.op <= static_cast<std::uint8_t>(Op::ToString)) {
        r.delta = conversion.op - static_cast<std::uint8_t>(Op::ToInt);
        onward = conversion.next;
    }
    finish(d, r, DecodedKind::Push, height, height + 1, onward);
}

// The built-ins that text scans call in their loops, on loads: strgetc(s, i) and strlen(s), with
// the conversions that make their arguments agree, the result pushed or stored.
void Translator::translateTextCall(std::uint32_t at, std::int32_t height) {
    DecodedOp& d = m_ops[at];
    RegisterOperation r;
    // The string is a variable's: a constant load is none.
    if (!isPlain(d) || !(is(d, Op::GetL) || is(d, Op::GetG)) || !load(at, height, r.a)) return;
    std::uint32_t p = pastConversion(d.next, Op::ToString);
    DecodedKind kind = DecodedKind::LengthOf;
    int row = builtinIndex("strlen");
    if (load(p, height, r.b)) {
        p = pastConversion(m_ops[p].next, Op::ToInt);
        kind = DecodedKind::CharAt;
        row = builtinIndex("strgetc");
    }
    const DecodedOp& call = m_ops[p];
    if (!is(call, Op::CallBI) || static_cast<std::uint8_t>(call.operand) != row) return;
    const DecodedOp& store = m_ops[call.next];
    if ((is(store, Op::SetL) || is(store, Op::SetG)) && popsAfter(store.next) &&
        cell(store, height, r.d)) {
        r.toCell = true;
        finish(d, r, kind, height, height, m_ops[store.next].next);
        return;
    }
    r.d = frameSlot(height);
    finish(d, r, kind, height, height + 1, call.next);
}

// A step that goes on to the test of two loads, as a loop's i++ goes on to its i < n, or a
// store of arithmetic that goes on to a test of the cell it stored (j = j + i, j < n): both in
// one operation. Once every address is translated, so that the test, wherever it lies, is.
void Translator::joinTest(std::uint32_t at) {
    DecodedOp& d = m_ops[at];
    if (d.kind != DecodedKind::Step && d.kind != DecodedKind::ArithStore) return;
    const std::uint32_t testAt = d.onward;
    const DecodedOp& test = m_ops[testAt];
    if (test.kind != DecodedKind::CompareBranch) return;
    const RegisterOperation first = m_operations[d.operation];
    const RegisterOperation& second = m_operations[test.operation];
    // The test's operands are loads: it pops nothing, and stands where the first leaves the
    // stack.
    if (second.pushesFirst || second.topBytes != second.afterBytes ||
        second.topBytes != first.afterBytes || first.elements != 0 || second.elements != 0)
        return;
    RegisterOperation r;
    if (d.kind == DecodedKind::Step) {
        r = second;
        r.d = first.d;
        r.delta = first.delta;
        d.kind = DecodedKind::StepBranch;
    } else {
        // The cell stored is the test's left side; the result is compared as it is stored.
        if (first.pushesFirst || first.chainOperator != 0 || second.a.offset != first.d.offset ||
            second.a.frameMask != first.d.frameMask)
            return;
        r = first;
        r.c = second.b;
        r.branchOutcomes = second.branchOutcomes;
        d.kind = DecodedKind::ArithStoreBranch;
    }
    r.first = static_cast<std::int32_t>(testAt);
    d.onward = test.onward;
    d.otherOnward = test.otherOnward;
    d.operation = static_cast<std::uint32_t>(m_operations.size());
    m_operations.push_back(r);
}

// Whether an entry holds the opcode, run alone or as the first of a register operation.
bool holds(const DecodedOp& d, Op op) {
    return (d.kind < DecodedKind::Undefined || d.kind > DecodedKind::End) &&
           d.op == static_cast<std::uint8_t>(op);
}

// A pair entered as `kind`, going on at `onward`.
void joinPair(DecodedOp& d, std::vector<RegisterOperation>& operations, DecodedKind kind,
              std::uint32_t onward, std::int32_t count = 0, std::int32_t limit = 0) {
    RegisterOperation r;
    r.count = count;
    r.limit = limit;
    d.onward = onward;
    d.kind = kind;
    d.operation = static_cast<std::uint32_t>(operations.size());
    operations.push_back(r);
}

// The pairs that keep a handler of their own, wherever they lie.
void joinPairs(std::vector<DecodedOp>& ops, std::vector<RegisterOperation>& operations,
               std::uint32_t at) {
    DecodedOp& d = ops[at];
    if (d.kind >= DecodedKind::Undefined) return;
    const DecodedOp& b = ops[d.next];
    switch (static_cast<Op>(d.op)) {
        case Op::Call: {
            const auto target = static_cast<std::uint32_t>(d.operand);
            if (target < ops.size() - 1 && is(ops[target], Op::Link)) {
                // The room of the callee's frame covers the return address and frame link.
                const std::int32_t n = ops[target].operand;
                joinPair(d, operations, DecodedKind::CallLink, pastJump(ops, ops[target].next), n,
                         std::max(static_cast<std::int32_t>(ops[target].onward), n + 2));
            }
            break;
        }
        case Op::CString:
            if (holds(b, Op::Add))
                joinPair(d, operations, DecodedKind::AppendLiteral, pastJump(ops, b.next));
            break;
        case Op::ToString:
            if (holds(b, Op::Add))
                joinPair(d, operations, DecodedKind::AppendInt, pastJump(ops, b.next));
            break;
        default:
            break;
    }
}

}  // namespace

DecodedCode decodeCode(std::span<const std::uint8_t> code, std::span<const std::uint8_t> floatTable,
                       std::span<Value> globals, bool translate) {
    const auto size = static_cast<std::uint32_t>(code.size());
    DecodedCode decoded;
    std::vector<DecodedOp>& ops = decoded.ops;
    ops.resize(size + std::size_t{1});
    for (std::uint32_t at = 0; at <= size; ++at)
        ops[at] = decodeOne(code, at);
    // The heights come from the code as written, before any successor moves.
    const StackHeights found = translate ? stackHeights(ops) : StackHeights{};
    if (found.closed) {
        const std::vector<std::int32_t>& heights = found.heights;
        decoded.landings.resize(ops.size());
        for (std::uint32_t at = 0; at < size; ++at)
            if (heights[at] >= 0)
                decoded.landings[at] = {bytesOf(heights[at]), bytesOf(found.frameRoom[at])};
        decoded.mostAtStart = std::max(found.mostAtStart, 0);
        for (std::uint32_t at = 0; at < size; ++at)
            if (is(ops[at], Op::Link))
                ops[at].onward = static_cast<std::uint32_t>(std::max(found.mostOfFrame[at], 0));
        for (std::uint32_t at = 0; at < size; ++at)
            threadJump(ops, at);
        for (DecodedOp& d : ops) {
            if (d.kind >= DecodedKind::Undefined) continue;
            // A conversion of a constant to its own type changes nothing.
            if ((is(d, Op::CInt) && is(ops[d.next], Op::ToInt)) ||
                (is(d, Op::CFloat) && is(ops[d.next], Op::ToFloat)))
                d.next = ops[d.next].next;
            if (d.op != static_cast<std::uint8_t>(Op::Call) &&
                d.op != static_cast<std::uint8_t>(Op::Array) &&
                d.op != static_cast<std::uint8_t>(Op::CallBI))
                d.next = pastJump(ops, d.next);
        }
        Translator translator(ops, decoded.operations, floatTable, globals, decoded.constants);
        for (std::uint32_t at = 0; at < size; ++at) {
            if (heights[at] == kUnknownHeight) continue;
            // An operation with elements is formed first, from the plain instructions; the
            // address's translation without them becomes its alternative.
            DecodedOp withElements = ops[at];
            const bool taken = translator.translateElements(withElements, at, heights[at]);
            translator.translate(at, heights[at]);
            translator.translateTextCall(at, heights[at]);
            translator.translatePush(at, heights[at]);
            if (!taken) continue;
            decoded.operations[withElements.operation].alternative =
                static_cast<std::int32_t>(decoded.alternatives.size());
            decoded.alternatives.push_back(ops[at]);
            ops[at] = withElements;
        }
        for (std::uint32_t at = 0; at < size; ++at)
            translator.joinTest(at);
        for (std::uint32_t at = 0; at < size; ++at)
            joinPairs(ops, decoded.operations, at);
    }
    // The table is complete: its entries no longer move.
    for (DecodedOp& d : ops)
        if (d.kind > DecodedKind::End) d.details = &decoded.operations[d.operation];
    for (DecodedOp& d : decoded.alternatives)
        if (d.kind > DecodedKind::End) d.details = &decoded.operations[d.operation];
    // Every plain comparison as the outcomes it holds for.
    for (DecodedOp& d : ops)
        if (isPlain(d) && isComparison(d.op)) d.outcomes = outcomesOf(d.op);
    return decoded;
}

}  // namespace zintra
