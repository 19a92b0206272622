// The instruction loop: fetch, check, dispatch. Every operand an applet supplies is checked
// before use; a violation is an "Invalid applet" runtime error, never a read outside the data.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/opcodes.h"
#include "runtime/engine/conversions.h"
#include "runtime/engine/machine.h"
#include "runtime/engine/operators.h"

namespace zintra {

namespace {

// Operand width by opcode byte, so that one comparison tells whether an operand fits the code.
constexpr std::array<std::uint8_t, 256> makeWidthTable() {
    std::array<std::uint8_t, 256> widths{};
    for (int b = 0; b < 256; ++b)
        widths[b] = static_cast<std::uint8_t>(operandWidthOfByte(static_cast<std::uint8_t>(b)));
    return widths;
}
constexpr std::array<std::uint8_t, 256> kWidths = makeWidthTable();

std::string opName(Op op) {
    return std::string(opcodeName(op));
}

std::int8_t low8(std::int32_t i) {
    return static_cast<std::int8_t>(i & 0xFF);
}

// Increment or decrement of a cell: int wraps at 32 bits, char at 8; other types stay.
void stepCell(Value& cell, std::int32_t delta) {
    if (isInt(cell))
        cell = makeInt(wrapAdd(asInt(cell), delta));
    else if (isChar(cell))
        cell = makeChar(low8(asChar(cell) + delta));
}

}  // namespace

class Interpreter {
  public:
    explicit Interpreter(Machine& machine) : m(machine), m_pool(machine.m_valuePool) {}
    void execute();

  private:
    bool copyString(const Value& v, Value& out);
    bool pushStringLiteral(std::uint32_t offset, std::int64_t count, std::uint32_t at);
    bool arithmeticError(OperatorError error);

    // The error paths, kept out of the loop's way.
    [[gnu::cold, gnu::noinline]] void invalid(const std::string& what, std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void underflow(Op op, std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void badGlobal(std::int64_t index, std::int64_t count,
                                                std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void badFrame(std::int64_t index, std::int64_t height,
                                               std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void badTarget(Op op, std::uint32_t target, std::uint32_t at);

    Machine& m;
    MemoryPool& m_pool;
};

// The copy a Get, Set or increment makes of a string: a duplicate of its own.
bool Interpreter::copyString(const Value& v, Value& out) {
    if (v.text == nullptr) {
        out = v;
        return true;
    }
    char16_t* text = m.newText(asText(v));
    if (!text) return false;
    out = makeStringOwning(text);
    return true;
}

bool Interpreter::arithmeticError(OperatorError error) {
    if (error == OperatorError::None) return false;
    if (error == OperatorError::OutOfMemory)
        m.outOfMemory();
    else
        m.runtimeError(operatorErrorText(error));
    return true;
}

void Interpreter::invalid(const std::string& what, std::uint32_t at) {
    m.invalidApplet(what, at);
}

void Interpreter::underflow(Op op, std::uint32_t at) {
    invalid(opName(op) + " finds too few values on the stack", at);
}

void Interpreter::badGlobal(std::int64_t index, std::int64_t count, std::uint32_t at) {
    invalid("global cell " + std::to_string(index) + " is outside the " + std::to_string(count) +
                " global cells",
            at);
}

void Interpreter::badFrame(std::int64_t index, std::int64_t height, std::uint32_t at) {
    invalid("frame cell " + std::to_string(index) + " is outside the stack of " +
                std::to_string(height) + " values",
            at);
}

void Interpreter::badTarget(Op op, std::uint32_t target, std::uint32_t at) {
    invalid(opName(op) + " target " + std::to_string(target) + " is past the end of the code", at);
}

// The hot state (program counter, stack pointers, frame pointer) lives in locals whose
// addresses are never taken, so that the compiler keeps them in registers. The machine's copy
// of the stack is brought up to date around every call that uses it.
void Interpreter::execute() {
    const std::span<const std::uint8_t> codeSpan = m.m_applet.code();
    const std::uint8_t* const code = codeSpan.data();
    const auto codeSize = static_cast<std::uint32_t>(codeSpan.size());
    const std::span<Value> globalSpan = m.m_applet.globalCells();
    Value* const globals = globalSpan.data();
    const auto globalCount = static_cast<std::int64_t>(globalSpan.size());
    const std::uint8_t* const floats = m.m_applet.floatTable().data();
    const auto floatCount = static_cast<std::uint32_t>(m.m_applet.floatTable().size() / 4);
    const std::atomic<bool>& runFlag = m.m_runFlag;

    Value* base = m.m_stackBase;
    Value* sp = m.m_stackTop;
    Value* end = m.m_stackEnd;
    std::int32_t fp = 0;
    std::uint32_t pc = 0;
    std::int32_t pendingOffset = 0;
    bool pendingIndexed = false;

    while (runFlag.load(std::memory_order_relaxed)) {
        const std::int32_t k = pendingOffset;
        const bool indexed = pendingIndexed;
        pendingOffset = 0;
        pendingIndexed = false;

        const std::uint32_t at = pc;
        if (pc >= codeSize) [[unlikely]] {
            invalid("the code ends without Halt", at);
            continue;
        }
        const std::uint8_t byte = code[pc++];
        if (!isOpcode(byte)) [[unlikely]] {
            m.runtimeError("Undefined opcode");
            continue;
        }
        const auto op = static_cast<Op>(byte);
        if (codeSize - pc < kWidths[byte]) [[unlikely]] {
            invalid("the operand of " + opName(op) + " runs past the end of the code", at);
            continue;
        }
        const std::uint8_t* const operand = code + pc;
        pc += kWidths[byte];

        const std::int64_t height = sp - base;
        // Room for n more Values; growing moves the stack, so no cell pointer survives it.
        auto room = [&](std::int64_t n) {
            if (end - sp >= n) [[likely]]
                return true;
            m.m_stackTop = sp;
            const bool grown = m.growStack(n);
            base = m.m_stackBase;
            sp = m.m_stackTop;
            end = m.m_stackEnd;
            return grown;
        };
        // The cell an indexed opcode names: its 2-byte operand plus the element offset, from
        // the first global cell or from the frame pointer.
        auto cellIndex = [&](bool global) {
            const std::int64_t index = std::int64_t{readU16BE(operand)} + k;
            return global ? index : index + fp;
        };
        auto cellOk = [&](bool global, std::int64_t index) {
            return index >= 0 && index < (global ? globalCount : height);
        };
        // Constants push k copies after Array, else one.
        const std::int64_t copies = indexed ? std::max(k, 0) : 1;

        switch (op) {
            case Op::CInt:
            case Op::CChar:
            case Op::CFloat: {
                Value v;
                if (op == Op::CInt) {
                    v = makeInt(readI32BE(operand));
                } else if (op == Op::CChar) {
                    v = makeChar(static_cast<std::int8_t>(operand[0]));
                } else {
                    const std::uint32_t index = readU16BE(operand);
                    if (index >= floatCount) [[unlikely]] {
                        invalid("float index " + std::to_string(index) + " is past the float table",
                                at);
                        continue;
                    }
                    const std::uint32_t bits = readU32LE(floats + 4 * index);
                    float f = 0.0f;
                    std::memcpy(&f, &bits, sizeof f);
                    v = makeFloat(f);
                }
                if (!room(copies)) continue;
                for (std::int64_t i = 0; i < copies; ++i)
                    *sp++ = v;
                break;
            }
            case Op::CString:
                m.m_stackTop = sp;
                if (!pushStringLiteral(readU16BE(operand), copies, at)) continue;
                base = m.m_stackBase;
                sp = m.m_stackTop;
                end = m.m_stackEnd;
                break;
            case Op::ToInt:
            case Op::ToChar:
            case Op::ToFloat:
            case Op::ToString: {
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                const auto to = static_cast<Tag>(byte - static_cast<int>(Op::ToInt));
                if (sp[-1].tag != to && !convertValue(m_pool, sp[-1], to)) {
                    m.outOfMemory();
                    continue;
                }
                break;
            }
            case Op::GetG:
            case Op::GetL: {
                const bool global = op == Op::GetG;
                const std::int64_t index = cellIndex(global);
                if (!cellOk(global, index)) [[unlikely]] {
                    if (global)
                        badGlobal(index, globalCount, at);
                    else
                        badFrame(index, height, at);
                    continue;
                }
                if (!room(1)) continue;
                const Value& cell = global ? globals[index] : base[index];
                if (!isString(cell)) {
                    *sp++ = cell;
                } else {
                    if (!copyString(cell, *sp)) continue;
                    ++sp;
                }
                break;
            }
            case Op::SetG:
            case Op::SetL: {
                const bool global = op == Op::SetG;
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                const std::int64_t index = cellIndex(global);
                if (!cellOk(global, index)) [[unlikely]] {
                    if (global)
                        badGlobal(index, globalCount, at);
                    else
                        badFrame(index, height, at);
                    continue;
                }
                Value& cell = global ? globals[index] : base[index];
                // Copy first: the cell may be the top Value itself.
                Value copy = sp[-1];
                if (isString(copy) && !copyString(sp[-1], copy)) continue;
                releaseValue(m_pool, cell);
                cell = copy;
                break;
            }
            case Op::Array:
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                --sp;
                pendingOffset = intOf(*sp);
                pendingIndexed = true;
                releaseValue(m_pool, *sp);
                break;
            case Op::IncGA:
            case Op::DecGA:
            case Op::IncLA:
            case Op::DecLA:
            case Op::IncGB:
            case Op::DecGB:
            case Op::IncLB:
            case Op::DecLB: {
                const bool global =
                    op == Op::IncGA || op == Op::DecGA || op == Op::IncGB || op == Op::DecGB;
                const std::int32_t delta =
                    op == Op::IncGA || op == Op::IncLA || op == Op::IncGB || op == Op::IncLB ? 1
                                                                                             : -1;
                const bool after =
                    op == Op::IncGA || op == Op::DecGA || op == Op::IncLA || op == Op::DecLA;
                const std::int64_t index = cellIndex(global);
                if (!cellOk(global, index)) [[unlikely]] {
                    if (global)
                        badGlobal(index, globalCount, at);
                    else
                        badFrame(index, height, at);
                    continue;
                }
                if (!room(1)) continue;
                Value& cell = global ? globals[index] : base[index];
                if (after) stepCell(cell, delta);
                if (!isString(cell)) {
                    *sp = cell;
                } else if (!copyString(cell, *sp)) {
                    continue;
                }
                ++sp;
                if (!after) stepCell(cell, delta);
                break;
            }
            case Op::Add:
            case Op::Sub:
            case Op::Mult:
            case Op::Div:
            case Op::Mod: {
                if (height < 2) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                Value& a = sp[-2];
                Value& b = sp[-1];
                if (isInt(a) && isInt(b)) {
                    switch (op) {
                        case Op::Add:
                            a = makeInt(wrapAdd(asInt(a), asInt(b)));
                            break;
                        case Op::Sub:
                            a = makeInt(wrapSub(asInt(a), asInt(b)));
                            break;
                        case Op::Mult:
                            a = makeInt(wrapMul(asInt(a), asInt(b)));
                            break;
                        case Op::Div:
                            a = makeInt(wrapDiv(asInt(a), asInt(b)));
                            break;
                        default:
                            a = makeInt(wrapMod(asInt(a), asInt(b)));
                            break;
                    }
                } else if (arithmeticError(arithmetic(op, m_pool, a, b))) {
                    continue;
                }
                --sp;
                break;
            }
            case Op::Neg:
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                if (arithmeticError(negate(m_pool, sp[-1]))) continue;
                break;
            case Op::Not:
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                sp[-1] = makeInt(truthOf(m_pool, sp[-1]) ? 0 : 1);
                break;
            case Op::And:
            case Op::Or: {
                if (height < 2) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                const bool b = truthOf(m_pool, sp[-1]);
                const bool a = truthOf(m_pool, sp[-2]);
                --sp;
                sp[-1] = makeInt((op == Op::And ? (a && b) : (a || b)) ? 1 : 0);
                break;
            }
            case Op::Eq:
            case Op::NEq:
            case Op::LT:
            case Op::LTE:
            case Op::GT:
            case Op::GTE: {
                if (height < 2) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                Value& a = sp[-2];
                Value& b = sp[-1];
                if (isInt(a) && isInt(b)) {
                    const std::int32_t x = asInt(a);
                    const std::int32_t y = asInt(b);
                    bool r = false;
                    switch (op) {
                        case Op::Eq:
                            r = x == y;
                            break;
                        case Op::NEq:
                            r = x != y;
                            break;
                        case Op::LT:
                            r = x < y;
                            break;
                        case Op::LTE:
                            r = x <= y;
                            break;
                        case Op::GT:
                            r = x > y;
                            break;
                        default:
                            r = x >= y;
                            break;
                    }
                    a = makeInt(r ? 1 : 0);
                } else if (!compare(op, m_pool, a, b)) {
                    m.outOfMemory();
                    continue;
                }
                --sp;
                break;
            }
            case Op::Jmp:
            case Op::JmpZ:
            case Op::JmpNZ:
            case Op::Call: {
                const std::uint32_t target = readU16BE(operand);
                if (target >= codeSize) [[unlikely]] {
                    badTarget(op, target, at);
                    continue;
                }
                if (op == Op::Jmp) {
                    pc = target;
                } else if (op == Op::Call) {
                    if (!room(1)) continue;
                    *sp++ = makeTagged(Tag::ReturnAddress, static_cast<std::int32_t>(pc));
                    pc = target;
                } else {
                    if (height < 1) [[unlikely]] {
                        underflow(op, at);
                        continue;
                    }
                    --sp;
                    const bool truth = isInt(*sp) ? asInt(*sp) != 0 : truthOf(m_pool, *sp);
                    if (truth == (op == Op::JmpNZ)) pc = target;
                }
                break;
            }
            case Op::CallBI: {
                const std::uint8_t row = operand[0];
                if (row < kBuiltinCount) {
                    const BuiltinHandler handler = m.m_handlers[row];
                    if (!handler) {
                        m.runtimeError("Built-in '" + std::string(kBuiltins[row].name) +
                                       "' is not available in this build");
                        continue;
                    }
                    m.m_stackTop = sp;
                    m.m_builtinAddress = at;
                    m.setResultNone();
                    handler(m);
                    // A handler pops, and may pop into the caller's frame: the frame checks
                    // of later instructions see the new height.
                    base = m.m_stackBase;
                    sp = m.m_stackTop;
                    end = m.m_stackEnd;
                }
                if (!room(1)) continue;
                // The result cell moves to the stack; a string is no longer the cell's.
                *sp++ = m.m_result;
                if (isString(m.m_result)) m.m_result = makeNone();
                break;
            }
            case Op::Ret: {
                const std::int64_t n = operand[0];
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                if (sp[-1].tag != Tag::ReturnAddress) [[unlikely]] {
                    invalid("Ret finds no return address on the stack", at);
                    continue;
                }
                if (height - 1 < n) [[unlikely]] {
                    invalid("Ret " + std::to_string(n) + " finds fewer arguments on the stack", at);
                    continue;
                }
                const Value ra = *--sp;
                for (std::int64_t i = 0; i < n; ++i)
                    releaseValue(m_pool, *--sp);
                *sp++ = m.m_result;  // room: the return address's slot is free
                if (isString(m.m_result)) m.m_result = makeNone();
                pc = static_cast<std::uint32_t>(asInt(ra));
                break;
            }
            case Op::SetRet:
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                releaseValue(m_pool, m.m_result);
                m.m_result = *--sp;
                break;
            case Op::SetRet0:
                releaseValue(m_pool, m.m_result);
                m.m_result = makeInt(0);
                break;
            case Op::Pop:
            case Op::PopN: {
                const std::int64_t n = op == Op::Pop ? 1 : readU16BE(operand);
                if (height < n) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                for (std::int64_t i = 0; i < n; ++i)
                    releaseValue(m_pool, *--sp);
                break;
            }
            case Op::Link: {
                const std::int64_t frame = height + 1 - operand[0] - 2;
                if (frame < 0) [[unlikely]] {
                    invalid("Link " + std::to_string(operand[0]) +
                                " finds fewer arguments on the stack",
                            at);
                    continue;
                }
                if (!room(1)) continue;
                *sp++ = makeTagged(Tag::FrameLink, fp);
                fp = static_cast<std::int32_t>(frame);
                break;
            }
            case Op::UnLink:
                if (height < 1) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                if (sp[-1].tag != Tag::FrameLink) [[unlikely]] {
                    invalid("UnLink finds no frame link on the stack", at);
                    continue;
                }
                fp = asInt(*--sp);
                break;
            case Op::Halt:
                m.m_outcome = RunOutcome::Halted;
                m.m_stackTop = sp;
                return;
            case Op::SwapTEXT:
                if (height < 2) [[unlikely]] {
                    underflow(op, at);
                    continue;
                }
                std::swap(sp[-1], sp[-2]);
                break;
        }
    }
    m.m_stackTop = sp;
}

// Pushes count copies of the literal at a string-table offset. A string without its terminator
// ends at the end of the table.
bool Interpreter::pushStringLiteral(std::uint32_t offset, std::int64_t count, std::uint32_t at) {
    const std::span<const std::uint8_t> table = m.m_applet.stringTable();
    const std::size_t units = table.size() / 2;
    if (offset >= units) {
        m.invalidApplet("string offset " + std::to_string(offset) + " is past the string table",
                        at);
        return false;
    }
    std::size_t length = 0;
    while (offset + length < units && readU16LE(table.data() + 2 * (offset + length)) != 0)
        ++length;
    for (std::int64_t copy = 0; copy < count; ++copy) {
        if (m.m_stackTop == m.m_stackEnd && !m.growStack(1)) return false;
        auto* text = static_cast<char16_t*>(m_pool.allocate(2 * (length + 1)));
        if (!text) {
            m.outOfMemory();
            return false;
        }
        for (std::size_t i = 0; i < length; ++i)
            text[i] = readU16LE(table.data() + 2 * (offset + i));
        *m.m_stackTop++ = makeStringOwning(text);
    }
    return true;
}

RunOutcome Machine::run() {
    if (!m_applet.loaded()) return m_outcome = RunOutcome::NotLoaded;
    m_outcome = RunOutcome::Stopped;
    releaseValue(m_valuePool, m_result);
    releaseGlobals();  // a second run starts from fresh cells, not from the last run's strings
    if (allocateStack() && initialiseGlobals()) Interpreter(*this).execute();
    freeStack();
    return m_outcome;
}

}  // namespace zintra
