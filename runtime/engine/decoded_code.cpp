// Decoding the code once: operands, successors, jump chains and fused runs.
#include "runtime/engine/decoded_code.h"

#include "core/applet_format.h"
#include "core/opcodes.h"

namespace zintra {

namespace {

bool isComparison(std::uint8_t op) {
    return op >= static_cast<std::uint8_t>(Op::Eq) && op <= static_cast<std::uint8_t>(Op::GTE);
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

// A CFloat whose entry exists in the float table; its bits, as the operand of a fused run.
bool isFloatConstant(const DecodedOp& d, std::span<const std::uint8_t> floats, std::int32_t& bits) {
    if (!is(d, Op::CFloat) || static_cast<std::size_t>(d.operand) >= floats.size() / 4)
        return false;
    bits = static_cast<std::int32_t>(
        readU32LE(floats.data() + 4 * static_cast<std::size_t>(d.operand)));
    return true;
}

bool isFloatArithmetic(const DecodedOp& d) {
    return d.kind < DecodedKind::Undefined && isArithmetic(d.op) &&
           d.op != static_cast<std::uint8_t>(Op::Mod);
}

// A run ending in the operator c, taken further when the result is stored in a local and popped.
// The right side is a constant (setRight: setConstant) or a second local (setSecondLocal).
void fuseArithmetic(std::vector<DecodedOp>& ops, DecodedOp& d, DecodedKind pushing,
                    DecodedKind storing, void (DecodedOp::*setRight)(std::int32_t),
                    std::int32_t right, const DecodedOp& c) {
    const DecodedOp& store = ops[c.next];
    const bool stored = is(store, Op::SetL) && is(ops[store.next], Op::Pop);
    d.kind = stored ? storing : pushing;
    (d.*setRight)(right);
    d.setRunOperator(c.op);
    d.onward = stored ? ops[store.next].next : c.next;
    if (stored) d.setStoreLocal(store.operand);
}

// Fuses the run that starts at ops[at], when there is one. Every entry is already plain.
void fuse(std::vector<DecodedOp>& ops, std::uint32_t at, std::span<const std::uint8_t> floats) {
    DecodedOp& d = ops[at];
    if (d.kind >= DecodedKind::Undefined) return;
    const DecodedOp& b = ops[d.next];
    // A run's kind, where it goes on, and its operator when it has one.
    auto fuseTo = [&](DecodedKind kind, std::uint32_t onward, std::uint8_t runOperator = 0) {
        d.kind = kind;
        d.onward = onward;
        d.setRunOperator(runOperator);
    };
    switch (static_cast<Op>(d.op)) {
        case Op::SetL:
        case Op::SetG:
            if (is(b, Op::Pop))
                fuseTo(d.op == static_cast<std::uint8_t>(Op::SetL) ? DecodedKind::SetLPop
                                                                   : DecodedKind::SetGPop,
                       b.next);
            break;
        case Op::IncLA:
        case Op::IncLB:
        case Op::DecLA:
        case Op::DecLB:
        case Op::IncGA:
        case Op::IncGB:
        case Op::DecGA:
        case Op::DecGB: {
            if (!is(b, Op::Pop)) break;
            const Op op = static_cast<Op>(d.op);
            const bool up =
                op == Op::IncLA || op == Op::IncLB || op == Op::IncGA || op == Op::IncGB;
            const bool local =
                op == Op::IncLA || op == Op::IncLB || op == Op::DecLA || op == Op::DecLB;
            fuseTo(local ? DecodedKind::StepLPop : DecodedKind::StepGPop, b.next);
            d.setStep(up ? 1 : -1);
            break;
        }
        case Op::GetL:
        case Op::GetG: {
            const bool local = d.op == static_cast<std::uint8_t>(Op::GetL);
            const DecodedOp& c = ops[b.next];
            const bool cPlain = b.kind < DecodedKind::Undefined && c.kind < DecodedKind::Undefined;
            if (is(b, Op::CInt) && cPlain && isComparison(c.op)) {
                const DecodedOp& j = ops[c.next];
                if (!is(j, Op::JmpZ) || static_cast<std::uint32_t>(j.operand) >= ops.size() - 1)
                    break;
                fuseTo(local ? DecodedKind::CompareLJump : DecodedKind::CompareGJump, j.next, c.op);
                d.setConstant(b.operand);
                d.setJumpTarget(static_cast<std::uint32_t>(j.operand));
                break;
            }
            if (!local) break;
            std::int32_t bits = 0;
            if (isFloatConstant(b, floats, bits) && c.kind < DecodedKind::Undefined) {
                if (isFloatArithmetic(c)) {
                    fuseTo(DecodedKind::GetLArithFloat, c.next, c.op);
                    d.setFloatBits(bits);
                } else if (isComparison(c.op) && is(ops[c.next], Op::JmpZ) &&
                           static_cast<std::uint32_t>(ops[c.next].operand) < ops.size() - 1) {
                    fuseTo(DecodedKind::CompareLFloatJump, ops[c.next].next, c.op);
                    d.setFloatBits(bits);
                    d.setJumpTarget(static_cast<std::uint32_t>(ops[c.next].operand));
                }
                break;
            }
            if (b.kind < DecodedKind::Undefined && isArithmetic(b.op))
                fuseTo(DecodedKind::ArithL, b.next, b.op);
            else if (is(b, Op::CInt) && cPlain && isArithmetic(c.op))
                fuseArithmetic(ops, d, DecodedKind::GetLArithConst,
                               DecodedKind::GetLArithConstSetLPop, &DecodedOp::setConstant,
                               b.operand, c);
            else if (is(b, Op::GetL) && cPlain && isArithmetic(c.op))
                fuseArithmetic(ops, d, DecodedKind::GetLGetLArith,
                               DecodedKind::GetLGetLArithSetLPop, &DecodedOp::setSecondLocal,
                               b.operand, c);
            else if (is(b, Op::GetL)) {
                fuseTo(DecodedKind::GetLGetL, b.next);
                d.setSecondLocal(b.operand);
            } else if (is(b, Op::CInt)) {
                fuseTo(DecodedKind::GetLConst, b.next);
                d.setConstant(b.operand);
            } else if (is(b, Op::Array) && is(c, Op::GetG)) {
                fuseTo(DecodedKind::GetLIndexedG, c.next);
                d.setArrayBase(c.operand);
            } else if (is(b, Op::SetRet)) {
                fuseTo(DecodedKind::GetLSetRet, b.next);
            }
            break;
        }
        case Op::SwapTEXT: {
            const DecodedOp& c = ops[b.next];
            if (is(b, Op::Array) && is(c, Op::SetG) && is(ops[c.next], Op::Pop)) {
                fuseTo(DecodedKind::SwapIndexedSetGPop, ops[c.next].next);
                d.setArrayBase(c.operand);
            }
            break;
        }
        case Op::Call: {
            const auto target = static_cast<std::uint32_t>(d.operand);
            if (target < ops.size() - 1 && is(ops[target], Op::Link)) {
                fuseTo(DecodedKind::CallLink, ops[target].next);
                d.setArgumentCount(ops[target].operand);
            }
            break;
        }
        case Op::UnLink:
            if (is(b, Op::Ret)) {
                fuseTo(DecodedKind::UnLinkRet, 0);
                d.setArgumentCount(b.operand);
            }
            break;
        case Op::Add:
        case Op::Sub:
        case Op::Mult:
        case Op::Div:
        case Op::Mod:
            if (is(b, Op::SetL) && is(ops[b.next], Op::Pop)) {
                fuseTo(DecodedKind::ArithSetLPop, ops[b.next].next, d.op);
                d.setStoreLocal(b.operand);
            }
            break;
        case Op::CString:
            if (is(b, Op::Add)) fuseTo(DecodedKind::AppendLiteral, b.next);
            break;
        case Op::ToString:
            if (is(b, Op::Add)) fuseTo(DecodedKind::AppendInt, b.next);
            break;
        case Op::CInt:
            if (b.kind < DecodedKind::Undefined && isArithmetic(b.op))
                fuseTo(DecodedKind::ArithConst, b.next, b.op);
            break;
        case Op::CFloat: {
            std::int32_t bits = 0;
            if (isFloatConstant(d, floats, bits) && isFloatArithmetic(b)) {
                const DecodedOp& store = ops[b.next];
                if (is(store, Op::SetL) && is(ops[store.next], Op::Pop)) {
                    fuseTo(DecodedKind::ArithFloatConstSetLPop, ops[store.next].next, b.op);
                    d.setStoreLocal(store.operand);
                } else {
                    fuseTo(DecodedKind::ArithFloatConst, b.next, b.op);
                }
                d.setFloatBits(bits);
            }
            break;
        }
        case Op::Array:
            if (is(b, Op::GetG)) {
                fuseTo(DecodedKind::ArrayGetG, b.next);
                d.setArrayBase(b.operand);
            } else if (is(b, Op::SetG) && is(ops[b.next], Op::Pop)) {
                fuseTo(DecodedKind::ArraySetGPop, ops[b.next].next);
                d.setArrayBase(b.operand);
            }
            break;
        default:
            break;
    }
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

// The fused runs whose fast case always leaves an int on the stack.
bool producesInt(DecodedKind kind) {
    return kind == DecodedKind::ArithL || kind == DecodedKind::ArithConst ||
           kind == DecodedKind::GetLArithConst || kind == DecodedKind::GetLGetLArith;
}

// Where a run goes on, skipping a well-formed Jmp found there (its chain already followed): a
// Jmp does nothing but move on.
std::uint32_t pastJump(const std::vector<DecodedOp>& ops, std::uint32_t at) {
    if (at < ops.size() - 1 && is(ops[at], Op::Jmp) &&
        static_cast<std::uint32_t>(ops[at].operand) < ops.size() - 1)
        return static_cast<std::uint32_t>(ops[at].operand);
    return at;
}

// Joins a run to the one its successor starts. Every successor is final here, and the joined
// run keeps its first instruction, so that its plain case is unchanged.
void join(std::vector<DecodedOp>& ops, std::uint32_t at) {
    DecodedOp& d = ops[at];
    if (d.kind == DecodedKind::StepLPop) {
        // The step of a for loop and its test: i++ then i < N.
        const DecodedOp& test = ops[d.onward];
        if (test.kind != DecodedKind::CompareLJump || test.operand != d.operand) return;
        d.kind = DecodedKind::StepLCompareJump;
        d.setConstant(test.constant());
        d.setRunOperator(test.runOperator());
        d.onward = test.onward;
        d.setJumpTarget(test.jumpTarget());
    } else if (is(d, Op::ToFloat)) {
        const DecodedOp& run = ops[d.next];
        if (run.kind != DecodedKind::ArithFloatConst &&
            run.kind != DecodedKind::ArithFloatConstSetLPop)
            return;
        d.takeRunOf(run);
    } else if (d.kind == DecodedKind::GetLArithFloat) {
        // x + y * 1.5: the operator after the run applies its result to the value below.
        const DecodedOp& then = ops[d.onward];
        if (!isFloatArithmetic(then)) return;
        d.kind = DecodedKind::GetLArithFloatArith;
        d.setFoldOperator(then.op);
        d.onward = then.next;
    } else if (d.kind == DecodedKind::ArithConst) {
        // s = s + i % 7: the constant's operator, then the one that folds it into the value
        // below, stored.
        const DecodedOp& fold = ops[d.onward];
        if (fold.kind != DecodedKind::ArithSetLPop) return;
        d.kind = DecodedKind::ArithConstArithSetLPop;
        d.setFoldOperator(fold.runOperator());
        d.setStoreLocal(fold.storeLocal());
        d.onward = fold.onward;
    } else if (d.kind == DecodedKind::GetLGetL) {
        // s + i * j: the first load, then the second and third with their operator.
        const DecodedOp& arith = ops[d.onward];
        if (arith.kind != DecodedKind::ArithL) return;
        d.kind = DecodedKind::GetLGetLGetLArith;
        d.setThirdLocal(arith.operand);
        d.setRunOperator(arith.runOperator());
        d.onward = arith.onward;
    } else if (d.kind == DecodedKind::GetLIndexedG) {
        // if (a[i]) ...
        const DecodedOp& jump = ops[d.onward];
        if (!is(jump, Op::JmpZ) || static_cast<std::uint32_t>(jump.operand) >= ops.size() - 1)
            return;
        d.kind = DecodedKind::GetLIndexedGJumpZero;
        d.setJumpTarget(pastJump(ops, static_cast<std::uint32_t>(jump.operand)));
        d.onward = pastJump(ops, jump.next);
    } else if (d.kind == DecodedKind::GetLSetRet) {
        const DecodedOp& leave = ops[d.onward];
        if (leave.kind != DecodedKind::UnLinkRet) return;
        d.kind = DecodedKind::GetLReturn;
        d.setArgumentCount(leave.argumentCount());
    } else if (d.kind < DecodedKind::Undefined && isArithmetic(d.op)) {
        const DecodedOp& set = ops[d.next];
        if (!is(set, Op::SetRet) || ops[set.next].kind != DecodedKind::UnLinkRet) return;
        d.kind = DecodedKind::ArithReturn;
        d.setArgumentCount(ops[set.next].argumentCount());
    } else if (d.kind == DecodedKind::GetLConst) {
        const DecodedOp& store = ops[d.onward];
        if (store.kind != DecodedKind::SwapIndexedSetGPop) return;
        d.kind = DecodedKind::GetLConstIndexedSetG;
        d.setArrayBase(store.arrayBase());
        d.onward = store.onward;
    }
}

// Threads the jumps, fuses the runs, resolves their successors and joins them.
void fuseRuns(std::vector<DecodedOp>& ops, std::span<const std::uint8_t> floatTable) {
    const auto size = static_cast<std::uint32_t>(ops.size() - 1);
    // Jumps are threaded through the plain entries first, then runs are fused.
    for (std::uint32_t at = 0; at < size; ++at)
        threadJump(ops, at);
    for (std::uint32_t at = 0; at < size; ++at)
        fuse(ops, at, floatTable);
    for (DecodedOp& d : ops) {
        if (d.kind >= DecodedKind::Undefined && d.kind <= DecodedKind::End) continue;
        if (d.op != static_cast<std::uint8_t>(Op::Call) &&
            d.op != static_cast<std::uint8_t>(Op::Array) &&
            d.op != static_cast<std::uint8_t>(Op::CallBI))
            d.next = pastJump(ops, d.next);
        if (d.kind < DecodedKind::Undefined) continue;
        if (producesInt(d.kind) && is(ops[d.onward], Op::ToInt)) d.onward = ops[d.onward].next;
        d.onward = pastJump(ops, d.onward);
        if (d.kind == DecodedKind::CompareLJump || d.kind == DecodedKind::CompareGJump ||
            d.kind == DecodedKind::CompareLFloatJump)
            d.setJumpTarget(pastJump(ops, d.jumpTarget()));
    }
    for (std::uint32_t at = 0; at < size; ++at)
        join(ops, at);
    // A pair of loads yields to the run the second load starts when that run takes the first
    // load's value as its left operand.
    for (std::uint32_t at = 0; at < size; ++at) {
        DecodedOp& d = ops[at];
        if (d.kind == DecodedKind::GetLGetL && ops[d.next].kind == DecodedKind::GetLArithFloatArith)
            d.kind = static_cast<DecodedKind>(d.op);
    }
}

}  // namespace

std::vector<DecodedOp> decodeCode(std::span<const std::uint8_t> code,
                                  std::span<const std::uint8_t> floatTable, bool fused) {
    const auto size = static_cast<std::uint32_t>(code.size());
    std::vector<DecodedOp> ops(size + std::size_t{1});
    for (std::uint32_t at = 0; at <= size; ++at)
        ops[at] = decodeOne(code, at);
    if (fused) fuseRuns(ops, floatTable);
    // Every comparison, plain or the one a fused run tests, as the outcomes it holds for.
    for (DecodedOp& d : ops) {
        if (d.kind < DecodedKind::Undefined && isComparison(d.op))
            d.outcomes = outcomesOf(d.op);
        else if (d.kind > DecodedKind::End && isComparison(d.runOperator()))
            d.outcomes = outcomesOf(d.runOperator());
    }
    return ops;
}

}  // namespace zintra
