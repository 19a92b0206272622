// The instruction loop: fetch, check, dispatch. Every operand an applet supplies is checked
// before use; a violation is an "Invalid applet" runtime error, never a read outside the data.
//
// The run-flag invariant, which every handler relies on: every error (runtimeError,
// outOfMemory, invalidApplet, and a built-in's own) clears the run flag before it returns, and
// every handler ends by going to `next`, whose dispatch reads the flag. So after an error the
// handler may simply go on to `next` with the stack and cells half updated: no further
// instruction runs, and `stopped` saves the stack for the teardown that releases it. A handler
// must therefore never loop back or dispatch by itself after something that can fail.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "core/opcodes.h"
#include "runtime/engine/conversions.h"
#include "runtime/engine/decoded_code.h"
#include "runtime/engine/machine.h"
#include "runtime/engine/operators.h"

namespace zintra {

namespace {

std::string opName(Op op) {
    return std::string(opcodeName(op));
}

// Two ints, tested at once: the int tag is 0.
[[gnu::always_inline]] inline bool bothInts(const Value& a, const Value& b) {
    static_assert(static_cast<int>(Tag::Int) == 0);
    return (static_cast<int>(a.tag) | static_cast<int>(b.tag)) == 0;
}

// The operands the float fast cases take: an int meets a float as the float nearest to it, as
// type agreement makes it.
[[gnu::always_inline]] inline bool isNumber(const Value& v) {
    return isFloat(v) || isInt(v);
}

// Two numbers, ints or floats, tested at once (tags 0 and 2).
[[gnu::always_inline]] inline bool bothNumbers(const Value& a, const Value& b) {
    static_assert(static_cast<int>(Tag::Int) == 0 && static_cast<int>(Tag::Float) == 2);
    return ((static_cast<int>(a.tag) | static_cast<int>(b.tag)) & ~2) == 0;
}

// Ints and chars, tested at once (tags 0 and 1): type agreement turns a char that meets an int
// into the int of its value, and two chars stay chars.
[[gnu::always_inline]] inline bool bothWhole(const Value& a, const Value& b) {
    static_assert(static_cast<int>(Tag::Int) == 0 && static_cast<int>(Tag::Char) == 1);
    return (static_cast<int>(a.tag) | static_cast<int>(b.tag)) <= 1;
}

[[gnu::always_inline]] inline std::int32_t asWhole(const Value& v) {
    return isChar(v) ? asChar(v) : asInt(v);
}

[[gnu::always_inline]] inline float asNumber(const Value& v) {
    return isFloat(v) ? asFloat(v) : static_cast<float>(asInt(v));
}

// Whether a slot lies among the temporaries an operation pops, from `lowest` up to the top; no
// variable's place does. Addresses compared as numbers: a global or constant is no stack slot.
[[gnu::always_inline]] inline bool isPopped(const Value* v, const Value* lowest, const Value* top) {
    const auto at = reinterpret_cast<std::uintptr_t>(v);
    return at >= reinterpret_cast<std::uintptr_t>(lowest) &&
           at < reinterpret_cast<std::uintptr_t>(top);
}

// Whether any slot from `from` up to `to` owns a string.
[[gnu::always_inline]] inline bool holdsString(const Value* from, const Value* to) {
    bool any = false;
    for (const Value* v = from; v < to; ++v)
        any |= isString(*v);
    return any;
}

// The text that appending an int, a char or a string to a string adds: an int's digits (in
// `digits`), a char's character (in `unit`; the char 0 adds nothing), a string's text. No
// string is made of an int or a char first, as type agreement would.
std::u16string_view appendedText(const Value& tail, IntTextBuffer& digits, char16_t& unit) {
    if (isInt(tail)) return intToText(asInt(tail), digits);
    if (isChar(tail)) {
        unit = static_cast<char16_t>(asChar(tail));  // sign-extended
        return {&unit, asChar(tail) == 0 ? 0u : 1u};
    }
    return asText(tail);
}

// What a comparison of two operands it does not take gives instead of -1, 0 or 1.
constexpr int kNoOrder = 2;

// A cell a number of bytes from another.
[[gnu::always_inline]] inline Value* byteOffset(Value* from, std::intptr_t bytes) {
    return reinterpret_cast<Value*>(reinterpret_cast<char*>(from) + bytes);
}

// Where a Ret lands in translated code: as the translation found (the height above the frame,
// and the frame's room), which every register operation relies on instead of checking the stack
// itself. Anything else is a frame link or return address that the applet wrote over. (A frame
// never starts below the base: every frame link holds a frame that did not.)
[[gnu::always_inline]] inline bool landsAsFound(const Landing& landing, const Value* sp,
                                                const Value* frame, const Value* end) {
    const auto from = reinterpret_cast<std::intptr_t>(frame);
    return reinterpret_cast<std::intptr_t>(sp) - from == landing.heightBytes &&
           reinterpret_cast<std::intptr_t>(end) - from >= landing.roomBytes;
}

// The element an operand's index reaches in its array: false when the index is no int or the
// element lies outside what the fast case may touch.
[[gnu::always_inline]] inline bool elementAt(const ElementOf& array, Value* frame,
                                             Value*& operand) {
    if (!isInt(*operand)) return false;
    const std::int64_t cell = std::int64_t{array.first} + asInt(*operand);
    if (static_cast<std::uint64_t>(cell) >= static_cast<std::uint64_t>(array.limit)) return false;
    operand = array.array.in(frame) + cell;
    return true;
}

// The two operands of an operator: its places, or the elements they index.
[[gnu::always_inline]] inline bool operandsOf(const RegisterOperation* r, Value* frame, Value*& a,
                                              Value*& b) {
    a = r->a.in(frame);
    b = r->b.in(frame);
    if (r->elements == 0) [[likely]]
        return true;
    return ((r->elements & 1) == 0 || elementAt(r->elementA, frame, a)) &&
           ((r->elements & 2) == 0 || elementAt(r->elementB, frame, b));
}

// The load some register operations push before their operands; false for a string, which
// takes the plain path so that its copy is shared.
[[gnu::always_inline]] inline bool pushFirst(const RegisterOperation* r, Value* sp, Value* frame) {
    if (!r->pushesFirst) [[likely]]
        return true;
    const Value* first = r->pushed.in(frame);
    if (isString(*first)) return false;
    *sp = *first;
    return true;
}

[[gnu::always_inline]] inline Op opOf(const DecodedOp* e) {
    return static_cast<Op>(e->op);
}

// Where an arithmetic register operation's handler stands in its table: by its operator, and
// five further for one that pushes a load first or applies a second operator.
std::size_t arithmeticRow(const DecodedOp& d) {
    const bool chained = d.details->chainOperator != 0 || d.details->pushesFirst;
    return static_cast<std::size_t>(d.runOperator - static_cast<int>(Op::Add)) + (chained ? 5 : 0);
}

// What Arith pushes for a whole-number result: the int, or the float nearest to it when a
// ToFloat follows.
[[gnu::always_inline]] inline Value pushedWhole(const RegisterOperation* r, std::int32_t result) {
    return r->floatResult ? makeFloat(static_cast<float>(result)) : makeInt(result);
}

// The increments and decrements: of a global or a local cell, by 1 or -1, the Value pushed
// after the step (prefix) or before it (postfix).
constexpr std::array kSteps = {Op::IncGA, Op::DecGA, Op::IncLA, Op::DecLA,
                               Op::IncGB, Op::DecGB, Op::IncLB, Op::DecLB};

struct StepForm {
    bool global;
    std::int32_t delta;
    bool after;
};

StepForm stepForm(Op op) {
    const bool global = op == Op::IncGA || op == Op::DecGA || op == Op::IncGB || op == Op::DecGB;
    const bool up = op == Op::IncGA || op == Op::IncLA || op == Op::IncGB || op == Op::IncLB;
    const bool after = op == Op::IncGA || op == Op::DecGA || op == Op::IncLA || op == Op::DecLA;
    return {global, up ? 1 : -1, after};
}

// How many Values the stack holds.
[[gnu::always_inline]] inline std::int64_t stackHeight(const Value* base, const Value* sp) {
    return sp - base;
}

// The address of a decoded entry, as the code counts it.
[[gnu::always_inline]] inline std::uint32_t codeAddress(const DecodedOp* ops, const DecodedOp* e) {
    return static_cast<std::uint32_t>(e - ops);
}

[[gnu::always_inline]] inline std::int8_t low8(std::int32_t i) {
    return static_cast<std::int8_t>(i & 0xFF);
}

// Increment or decrement of a cell: int wraps at 32 bits, char at 8; false for any other type,
// which stays as it is.
[[gnu::always_inline]] inline bool stepWhole(Value& cell, std::int32_t delta) {
    if (isInt(cell)) [[likely]] {
        cell = makeInt(wrapAdd(asInt(cell), delta));
        return true;
    }
    if (!isChar(cell)) return false;
    cell = makeChar(low8(asChar(cell) + delta));
    return true;
}

// An operator known when the interpreter is compiled.
template <Op op>
using OperatorConstant = std::integral_constant<Op, op>;

// An operator as the decoder stored it.
[[gnu::always_inline]] inline std::int32_t intArithmetic(std::uint8_t op, std::int32_t a,
                                                         std::int32_t b) {
    return zintra::intArithmetic(static_cast<Op>(op), a, b);
}

// The outcomes a comparison holds for, known when the interpreter is compiled.
template <std::uint8_t outcomes>
using OutcomesConstant = std::integral_constant<std::uint8_t, outcomes>;

// Whether a comparison of two ints holds for the outcomes (bit 0 less, bit 1 equal, bit 2
// greater), as one compare.
template <std::uint8_t outcomes>
[[gnu::always_inline]] inline bool intHolds(std::int32_t a, std::int32_t b) {
    static_assert(outcomes >= 1 && outcomes <= 6);
    if constexpr (outcomes == 0b001) return a < b;
    if constexpr (outcomes == 0b010) return a == b;
    if constexpr (outcomes == 0b011) return a <= b;
    if constexpr (outcomes == 0b100) return a > b;
    if constexpr (outcomes == 0b101) return a != b;
    if constexpr (outcomes == 0b110) return a >= b;
}

// Whether a comparison holds, from the order of its two sides (-1, 0 or 1) and the outcomes
// it is true for: a shift instead of a branch on the comparison.
[[gnu::always_inline]] inline bool holds(std::uint8_t outcomes, int order) {
    return ((outcomes >> (order + 1)) & 1) != 0;
}

[[gnu::always_inline]] inline int orderOf(std::int32_t a, std::int32_t b) {
    return (a > b) - (a < b);
}

// The order of two Values as a register comparison takes them: two ints; two numbers (an int
// meets a float as the float nearest to it, as type agreement makes it); a character against a
// character or a code, as text scans compare them. False for anything else.
[[gnu::always_inline]] inline bool orderOfValues(const Value& a, const Value& b, int& order) {
    if (isInt(a) && isInt(b)) [[likely]] {
        order = orderOf(asInt(a), asInt(b));
        return true;
    }
    if (isNumber(a) && isNumber(b)) {
        order = floatOrder(asNumber(a), asNumber(b));
        return true;
    }
    if (!bothWhole(a, b)) return false;
    order = orderOf(asWhole(a), asWhole(b));
    return true;
}

// a op b in the fast cases of the operations that compute with numbers: an int of two ints or
// of an int and a char, a float of two numbers, as type agreement makes it; false for anything
// else (two chars, a string, a Mod of floats, which is an error). The operator is an
// OperatorConstant or an Op.
template <class Operator>
[[gnu::always_inline]] inline bool numberResult(Operator op, const Value& a, const Value& b,
                                                Value& result) {
    if (bothInts(a, b)) [[likely]] {
        result = makeInt(zintra::intArithmetic(op, asInt(a), asInt(b)));
        return true;
    }
    if (static_cast<Op>(op) != Op::Mod && bothNumbers(a, b)) {
        result = makeFloat(floatArithmetic(op, asNumber(a), asNumber(b)));
        return true;
    }
    if (!bothWhole(a, b) || (isChar(a) && isChar(b))) return false;
    result = makeInt(zintra::intArithmetic(op, asWhole(a), asWhole(b)));
    return true;
}

// The second and third operators of an arithmetic operation applied to its first result when
// their values are not all ints (i / j + x, a float below a product of ints, a char), out of the
// loop's way.
[[gnu::noinline]] bool chainedResult(const RegisterOperation* r, Value* frame, Value first,
                                     Value& result) {
    const Value c = *r->c.in(frame);
    const auto chain = static_cast<Op>(r->chainOperator);
    if (!(r->foldsFirst ? numberResult(chain, c, first, result)
                        : numberResult(chain, first, c, result)))
        return false;
    if (r->thirdOperator == 0) return true;
    const Value third = *r->third.in(frame);
    const auto op = static_cast<Op>(r->thirdOperator);
    return r->thirdOnLeft ? numberResult(op, third, result, result)
                          : numberResult(op, result, third, result);
}

constexpr std::size_t index(DecodedKind kind) {
    return static_cast<std::size_t>(kind);
}
constexpr std::size_t index(Op op) {
    return static_cast<std::size_t>(op);
}

// The register operations whose handler their operator picks, not their kind alone.
constexpr std::array kByOperator = {DecodedKind::Arith,       DecodedKind::ArithStore,
                                    DecodedKind::ArithBranch, DecodedKind::ArithStoreBranch,
                                    DecodedKind::Compare,     DecodedKind::CompareBranch};

// A decoded kind with no handler, or with two: a fault of this build, never of an applet.
[[noreturn, gnu::cold]] void handlerTableFault(std::size_t kind) {
    std::fprintf(stderr, "interpreter: decoded kind %zu has no single handler\n", kind);
    std::abort();
}

// The most the decoded code may take: code of up to some 6 MiB, far beyond what the compiler
// writes (a 60,000-line program has some 60 KiB of code).
constexpr std::size_t kMaxDecodedBytes = std::size_t{1} << 30;

}  // namespace

class Interpreter {
  public:
    explicit Interpreter(Machine& machine) : m(machine), m_pool(machine.m_valuePool) {}
    void execute();

  private:
    Value shareString(const Value& v);
    // A register operation's result into its place; a cell's string (only a store's cell may
    // hold one) is released first, out of the loop's way.
    [[gnu::always_inline]] void putResult(Value& place, Value result, bool toCell) {
        if (toCell && isString(place)) [[unlikely]]
            replaceString(place, result);
        else
            place = result;
    }
    [[gnu::cold, gnu::noinline]] void replaceString(Value& cell, Value result);
    [[gnu::noinline]] int stringOrder(const RegisterOperation* r, Value* a, Value* b,
                                      const Value* lowest, const Value* top);
    [[gnu::noinline]] void storeString(Value& element, const Value& value, const Value* popped,
                                       const Value* top);
    [[gnu::noinline]] bool storeAppended(Value& cell, Value& s, bool sPopped, Value& t,
                                         bool tPopped);
    bool pushStringLiteral(std::uint32_t offset, std::int64_t count, std::uint32_t at);
    bool literalText(std::uint32_t offset, std::u16string_view& text) const;
    std::size_t literalLength(std::uint32_t offset) const;
    bool arithmeticError(OperatorError error);

    // The error paths, kept out of the loop's way.
    [[gnu::cold, gnu::noinline]] void invalid(const std::string& what, std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void underflow(Op op, std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void badGlobal(std::int64_t index, std::int64_t count,
                                                std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void badFrame(std::int64_t index, std::int64_t height,
                                               std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void badTarget(Op op, std::uint32_t target, std::uint32_t at);
    [[gnu::cold, gnu::noinline]] void cannotDecode();

    // The decoded code, made by decode() outside execute(): a call there that passes arguments
    // on the stack gives the loop a frame pointer, and GCC then keeps the stack pointer and the
    // frame in memory instead of registers.
    [[gnu::noinline]] void decode(bool translate);
    static void reloadStack(const Machine& m, Value*& base, Value*& sp, Value*& end, Value*& frame);
    // Sends every translated address to its first instruction's own handler: the rest of the
    // run goes one instruction at a time.
    [[gnu::cold, gnu::noinline]] void runAlone(
        std::vector<void*>& running,
        const std::array<void*, kDecodedKindCount>& kindHandlers) const;

    Machine& m;
    MemoryPool& m_pool;
    DecodedCode m_decoded;
};

void Interpreter::decode(bool translate) {
    m_decoded =
        decodeCode(m.m_applet.code(), m.m_applet.floatTable(), m.m_applet.globalCells(), translate);
}

// The stack as the machine has it after a call that may have moved or changed it (growing it,
// a built-in's pops): the frame keeps its index from the base.
inline void Interpreter::reloadStack(const Machine& m, Value*& base, Value*& sp, Value*& end,
                                     Value*& frame) {
    const std::ptrdiff_t frameIndex = frame - base;
    base = m.m_stackBase;
    sp = m.m_stackTop;
    end = m.m_stackEnd;
    frame = base + frameIndex;
}

void Interpreter::runAlone(std::vector<void*>& running,
                           const std::array<void*, kDecodedKindCount>& kindHandlers) const {
    for (std::size_t at = 0; at < running.size(); ++at)
        if (m_decoded.ops[at].kind > DecodedKind::End)
            running[at] = kindHandlers[m_decoded.ops[at].op];
}

// The copy a Get, Set or increment makes of a string: one more owner of the same text.
Value Interpreter::shareString(const Value& v) {
    return makeStringOwning(static_cast<char16_t*>(m_pool.share(v.text)));
}

// A register array store that meets a string, out of the loop function's way: a temporary that
// the Pop would release (it lies among the slots from `popped` up to the top, which no variable
// does) moves into the element; a variable's string is shared. Copy first: the element may be
// the variable itself.
void Interpreter::storeString(Value& element, const Value& value, const Value* popped,
                              const Value* top) {
    const Value copy =
        isPopped(&value, popped, top) || !isString(value) ? value : shareString(value);
    releaseValue(m_pool, element);
    element = copy;
}

void Interpreter::replaceString(Value& cell, Value result) {
    releaseValue(m_pool, cell);
    cell = result;
}

// The order of a register comparison's two strings, or kNoOrder when they are not two strings.
// Each operand that is a temporary of the operation (a slot from `lowest` up to the top, which
// it pops) is released, as the plain comparison releases what it pops; a variable or an
// element keeps its string. Out of the loop's way: what it keeps would otherwise stay on the
// loop's stack.
int Interpreter::stringOrder(const RegisterOperation* r, Value* a, Value* b, const Value* lowest,
                             const Value* top) {
    if (r->pushesFirst || !isString(*a) || !isString(*b)) return kNoOrder;
    const int order = compareText(a->text, b->text);
    if (isPopped(a, lowest, top)) releaseValue(m_pool, *a);
    if (isPopped(b, lowest, top) && b != a) releaseValue(m_pool, *b);
    return order;
}

// x = s + t, with s a string and t an int, a char or a string, as the instructions leave it:
// x holds the string with the text of t appended (an int's digits, a char's character), and
// s and t, where they are temporaries (popped), are released. Where s is x itself, or a copy of
// x's string pushed for the Add, the text goes onto x's own block, which grows in place when no
// other owner shares it, instead of onto a copy that then replaces it; otherwise onto s's block
// when s is a temporary, or a copy of it. False for a t of any other type, and for a string
// appended to itself in place, whose text would move under it. Out of memory, x keeps its
// string and the run stops, as it would at the Add.
bool Interpreter::storeAppended(Value& cell, Value& s, bool sPopped, Value& t, bool tPopped) {
    if (!(isInt(t) || isChar(t) || isString(t))) return false;
    const bool inPlace = &s == &cell || (sPopped && isString(cell) && cell.text == s.text);
    if (inPlace && isString(t) && t.text == cell.text) return false;
    IntTextBuffer digits{};
    char16_t unit = 0;
    const std::u16string_view text = appendedText(t, digits, unit);
    char16_t* joined = nullptr;
    if (inPlace) {
        if (&s != &cell) releaseValue(m_pool, s);
        joined = appendText(m_pool, cell.text, text);
    } else {
        // A block another owner shares is copied before it grows, and this share released.
        char16_t* from = sPopped || !s.text ? s.text : static_cast<char16_t*>(m_pool.share(s.text));
        joined = appendText(m_pool, from, text);
        if (!joined && !sPopped && from) m_pool.release(from);
        if (joined && sPopped) s = makeNone();  // its block is the result's now
    }
    if (tPopped) releaseValue(m_pool, t);
    if (!joined) {
        m.outOfMemory();
        return true;
    }
    if (!inPlace) releaseValue(m_pool, cell);
    cell = makeStringOwning(joined);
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

void Interpreter::cannotDecode() {
    m.stop();
    m.m_outcome = RunOutcome::OutOfMemory;
    m.m_host.fatalAlert("Fail to allocate memory");
}

void Interpreter::badTarget(Op op, std::uint32_t target, std::uint32_t at) {
    invalid(opName(op) + " target " + std::to_string(target) + " is past the end of the code", at);
}

// The hot state (program counter, stack pointers, frame pointer) lives in locals whose
// addresses are never taken, so that the compiler keeps them in registers. The machine's copy
// of the stack is brought up to date around every call that uses it.
//
// The code is decoded once (decoded_code.h): each address has its operand read, its successor
// known and, where the stack height is known, a register operation. Dispatch is GCC's computed
// goto on the address's handler. After Array the next instruction is dispatched on its opcode
// through a second table whose cell and constant opcodes take the element offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // labels as values
void Interpreter::execute() {
    const std::span<const std::uint8_t> codeSpan = m.m_applet.code();
    const auto codeSize = static_cast<std::uint32_t>(codeSpan.size());
    const std::span<Value> globalSpan = m.m_applet.globalCells();
    Value* const globals = globalSpan.data();
    const auto globalCount = static_cast<std::int64_t>(globalSpan.size());
    const std::uint8_t* const floats = m.m_applet.floatTable().data();
    const auto floatCount = static_cast<std::uint32_t>(m.m_applet.floatTable().size() / 4);
    const std::atomic<std::uint8_t>& runFlag = m.m_runFlag;
    const bool checkBounds = m.m_checkBounds && m.m_lineTable;
    // The register operations reach array elements without the bounds check.
    const bool translating = m.m_translation && !checkBounds;

    // Handlers by decoded kind, each slot set by name. The register operations whose operator
    // picks their handler get theirs from a table of five further down instead.
    std::array<void*, kDecodedKindCount> kindHandlers{};
    auto setOp = [&](Op op, void* handler) { kindHandlers[index(op)] = handler; };
    auto setRun = [&](DecodedKind kind, void* handler) { kindHandlers[index(kind)] = handler; };
    setOp(Op::CInt, &&cInt);
    setOp(Op::CChar, &&cChar);
    setOp(Op::CFloat, &&cFloat);
    setOp(Op::CString, &&cString);
    for (const Op op : {Op::ToInt, Op::ToChar, Op::ToFloat, Op::ToString})
        setOp(op, &&toType);
    setOp(Op::GetG, &&getG);
    setOp(Op::SetG, &&setG);
    setOp(Op::GetL, &&getL);
    setOp(Op::SetL, &&setL);
    setOp(Op::Array, &&array);
    for (const Op op : kSteps)
        setOp(op, &&stepOp);
    setOp(Op::Add, &&add);
    setOp(Op::Sub, &&sub);
    setOp(Op::Mult, &&mult);
    setOp(Op::Div, &&div);
    setOp(Op::Mod, &&mod);
    setOp(Op::Neg, &&neg);
    setOp(Op::Not, &&opNot);
    setOp(Op::And, &&andOr);
    setOp(Op::Or, &&andOr);
    setOp(Op::Eq, &&eq);
    setOp(Op::NEq, &&nEq);
    setOp(Op::LT, &&lt);
    setOp(Op::LTE, &&lte);
    setOp(Op::GT, &&gt);
    setOp(Op::GTE, &&gte);
    setOp(Op::Jmp, &&jmp);
    setOp(Op::JmpZ, &&jmpZ);
    setOp(Op::JmpNZ, &&jmpNZ);
    setOp(Op::Call, &&call);
    setOp(Op::CallBI, &&callBI);
    setOp(Op::Ret, &&ret);
    setOp(Op::SetRet, &&setRet);
    setOp(Op::SetRet0, &&setRet0);
    setOp(Op::Pop, &&pop);
    setOp(Op::PopN, &&popN);
    setOp(Op::Link, &&link);
    setOp(Op::UnLink, &&unLink);
    setOp(Op::Halt, &&halt);
    setOp(Op::SwapTEXT, &&swap);
    setRun(DecodedKind::Undefined, &&undefined);
    setRun(DecodedKind::Truncated, &&truncated);
    setRun(DecodedKind::End, &&codeEnd);
    setRun(DecodedKind::LogicBranch, &&logicBranch);
    setRun(DecodedKind::StepBranch, &&stepBranch);
    setRun(DecodedKind::CompareLogicBranch, &&compareLogicBranch);
    setRun(DecodedKind::CompareLogic, &&compareLogic);
    setRun(DecodedKind::Move, &&move);
    setRun(DecodedKind::Step, &&stepCellOp);
    setRun(DecodedKind::IndexLoad, &&indexLoad);
    setRun(DecodedKind::IndexStore, &&indexStore);
    setRun(DecodedKind::Return, &&returnOp);
    setRun(DecodedKind::Push, &&push);
    setRun(DecodedKind::CharAt, &&charAtOp);
    setRun(DecodedKind::LengthOf, &&lengthOf);
    setRun(DecodedKind::CallLink, &&callLink);
    setRun(DecodedKind::AppendLiteral, &&appendLiteral);
    setRun(DecodedKind::AppendInt, &&appendInt);
    // After Array: the cell opcodes take the element offset, the constants push k copies; every
    // other opcode runs as it always does.
    std::array<void*, kOpcodeCount> indexedHandlers{};
    std::copy_n(kindHandlers.begin(), kOpcodeCount, indexedHandlers.begin());
    for (const Op op : {Op::CInt, Op::CChar, Op::CFloat, Op::CString})
        indexedHandlers[index(op)] = &&cIndexed;
    indexedHandlers[index(Op::GetG)] = &&getGk;
    indexedHandlers[index(Op::SetG)] = &&setGk;
    indexedHandlers[index(Op::GetL)] = &&getLk;
    indexedHandlers[index(Op::SetL)] = &&setLk;
    for (const Op op : kSteps)
        indexedHandlers[index(op)] = &&stepOpK;
    // The decoded code, and the handler of every address in two rows: the second sends every
    // address to `stopped`, and the run flag picks the row, so that the dispatch is one short
    // block without a branch. An address takes a bounded share of decoded form (below): the
    // header may declare 64 MiB of code, so the decoded form is bounded, and not getting it is
    // the loader's failure to allocate.
    std::vector<void*> running;
    std::vector<void*> stopping;
    const std::size_t entries = std::size_t{codeSize} + 1;
    // An address has at most three register operations or pairs (its own, one with elements,
    // one joining a test), an alternative entry and a landing.
    const std::size_t perEntry =
        2 * sizeof(DecodedOp) + 3 * sizeof(RegisterOperation) + sizeof(Landing) + 2 * sizeof(void*);
    if (entries > kMaxDecodedBytes / perEntry) {
        cannotDecode();
        return;
    }
    try {
        decode(translating);
        running.resize(entries);
        stopping.assign(entries, &&stopped);
    } catch (const std::bad_alloc&) {
        cannotDecode();
        return;
    }
    // The handlers of the register operations chosen by their operator (kByOperator): the
    // arithmetic ones by the operator from Add to Mod (and Arith and ArithStore by whether they
    // push a load first or apply a second operator), the comparisons by the outcomes they hold
    // for (1 to 6; 0 and 7, which the translation never gives, run their first instruction
    // alone).
    const std::array<void*, 10> arithHandlers = {
        &&arithAdd,      &&arithSub,      &&arithMult,      &&arithDiv,      &&arithMod,
        &&arithChainAdd, &&arithChainSub, &&arithChainMult, &&arithChainDiv, &&arithChainMod};
    const std::array<void*, 10> arithStoreHandlers = {
        &&arithStoreAdd,      &&arithStoreSub,      &&arithStoreMult,     &&arithStoreDiv,
        &&arithStoreMod,      &&arithStoreChainAdd, &&arithStoreChainSub, &&arithStoreChainMult,
        &&arithStoreChainDiv, &&arithStoreChainMod};
    const std::array<void*, 5> arithBranchHandlers = {
        &&arithBranchAdd, &&arithBranchSub, &&arithBranchMult, &&arithBranchDiv, &&arithBranchMod};
    const std::array<void*, 5> arithStoreBranchHandlers = {
        &&arithStoreBranchAdd, &&arithStoreBranchSub, &&arithStoreBranchMult, &&arithStoreBranchDiv,
        &&arithStoreBranchMod};
    const std::array<void*, 8> compareHandlers = {&&plain,    &&compare1, &&compare2, &&compare3,
                                                  &&compare4, &&compare5, &&compare6, &&plain};
    const std::array<void*, 8> compareBranchHandlers = {
        &&plain,          &&compareBranch1, &&compareBranch2, &&compareBranch3,
        &&compareBranch4, &&compareBranch5, &&compareBranch6, &&plain};
    auto handlerOf = [&](const DecodedOp& d) {
        switch (d.kind) {
            case DecodedKind::Arith:
                return arithHandlers[arithmeticRow(d)];
            case DecodedKind::ArithStore:
                return arithStoreHandlers[arithmeticRow(d)];
            case DecodedKind::ArithBranch:
                return arithBranchHandlers[d.runOperator - static_cast<int>(Op::Add)];
            case DecodedKind::ArithStoreBranch:
                return arithStoreBranchHandlers[d.runOperator - static_cast<int>(Op::Add)];
            case DecodedKind::Compare:
                return compareHandlers[d.outcomes & 7];
            case DecodedKind::CompareBranch:
                return compareBranchHandlers[d.details->branchOutcomes & 7];
            default:
                return kindHandlers[static_cast<std::size_t>(d.kind)];
        }
    };
    // Every kind has exactly one way to its handler: a kind added to the decoder and forgotten
    // here stops the first run of any applet, not the first applet that happens to use it.
    for (std::size_t kind = 0; kind < kindHandlers.size(); ++kind) {
        const bool byOperator =
            std::ranges::find(kByOperator, static_cast<DecodedKind>(kind)) != kByOperator.end();
        if ((kindHandlers[kind] == nullptr) != byOperator) handlerTableFault(kind);
    }
    for (std::size_t at = 0; at < entries; ++at)
        running[at] = handlerOf(m_decoded.ops[at]);
    const DecodedOp* const ops = m_decoded.ops.data();
    const std::array<void* const*, 2> rows = {stopping.data(), running.data()};

    Value* base = m.m_stackBase;
    Value* sp = m.m_stackTop;
    Value* end = m.m_stackEnd;
    // The current frame's first cell (its first argument). FrameLink Values hold it as an
    // index from the base, since growing the stack moves it.
    Value* frame = base;
    std::uint32_t pc = 0;
    const DecodedOp* e = ops;  // the entry being run
    std::int64_t k = 0;        // the element offset the cell opcodes add
    std::int64_t copies = 1;   // how many Values a constant opcode pushes

    // No lambda here calls another, nor is one called out of line: a lambda that another
    // captures stays in memory with the references it holds, and the stack top and the frame
    // with it, to be loaded again in every handler. What several of them need is a function
    // that takes the values (landsAsFound, pushFirst, reloadStack, ...).
    //
    // The stack as the machine has it after a call that may have moved or changed it.
    auto reload = [&]() __attribute__((always_inline)) {
        reloadStack(m, base, sp, end, frame);
    };
    // Room for n more Values; growing moves the stack, so no cell pointer survives it.
    auto room = [&](std::int64_t n) __attribute__((always_inline)) {
        if (end - sp >= n) [[likely]]
            return true;
        m.m_stackTop = sp;
        const bool grown = m.growStack(n);
        reloadStack(m, base, sp, end, frame);
        return grown;
    };
    // The frame or global cell an indexed opcode names, or null after reporting it.
    auto globalCell = [&]() __attribute__((always_inline))->Value* {
        if (checkBounds && k != 0 && m.indexOutside(true, e->operand, k, codeAddress(ops, e)))
            [[unlikely]]
            return nullptr;
        const std::int64_t index = std::int64_t{e->operand} + k;
        if (index < 0 || index >= globalCount) [[unlikely]] {
            badGlobal(index, globalCount, codeAddress(ops, e));
            return nullptr;
        }
        return globals + index;
    };
    auto frameCell = [&]() __attribute__((always_inline))->Value* {
        if (checkBounds && k != 0 && m.indexOutside(false, e->operand, k, codeAddress(ops, e)))
            [[unlikely]]
            return nullptr;
        const std::int64_t index = std::int64_t{e->operand} + k + (frame - base);
        if (index < 0 || index >= stackHeight(base, sp)) [[unlikely]] {
            badFrame(index, stackHeight(base, sp), codeAddress(ops, e));
            return nullptr;
        }
        return base + index;
    };
    // Pushes a copy of a cell (a string shares its text).
    auto pushCopy = [&](const Value& cell) __attribute__((always_inline)) {
        *sp++ = isString(cell) ? shareString(cell) : cell;
    };
    // Stores a copy of the top Value in a cell; the top Value stays.
    auto storeTop = [&](Value & cell) __attribute__((always_inline)) {
        if (!isString(sp[-1]) && !isString(cell)) [[likely]] {
            cell = sp[-1];
            return;
        }
        // Copy first: the cell may be the top Value itself.
        const Value copy = isString(sp[-1]) ? shareString(sp[-1]) : sp[-1];
        releaseValue(m_pool, cell);
        cell = copy;
    };
    // Appends text to the string on top of the stack; false after the out-of-memory path.
    auto appendToTop = [&](std::u16string_view text) __attribute__((always_inline)) {
        char16_t* joined = appendText(m_pool, sp[-1].text, text);
        if (!joined) {
            m.m_stackTop = sp;
            m.outOfMemory();
            return false;
        }
        sp[-1] = makeStringOwning(joined);
        return true;
    };
    auto needs = [&](std::int64_t n) __attribute__((always_inline)) {
        if (stackHeight(base, sp) >= n) [[likely]]
            return true;
        underflow(opOf(e), codeAddress(ops, e));
        return false;
    };
    // The target of a jump or call, checked against the code.
    auto target = [&](std::uint32_t & out) __attribute__((always_inline)) {
        out = static_cast<std::uint32_t>(e->operand);
        if (out < codeSize) [[likely]]
            return true;
        badTarget(opOf(e), out, codeAddress(ops, e));
        return false;
    };
    // Every frame is made with the room its function's code reaches (as the translation found
    // it), so that no register operation need check its room, and none passes a push that
    // would have failed. When the stack cannot grow that far unseen, the rest of the run goes
    // instruction by instruction, each push checking its own room, as it would have from the
    // start.
    bool roomKept = translating;
    auto keepRoom = [&](std::int64_t most) __attribute__((always_inline)) {
        m.m_stackTop = sp;
        if (m.reserveStack(frame + most - sp)) {
            reloadStack(m, base, sp, end, frame);
        } else {
            roomKept = false;
            runAlone(running, kindHandlers);
        }
    };
    // Arithmetic on two ints, or on floats (an int meets a float as the float nearest to it,
    // as type agreement makes it); anything else takes the plain path. Each operator has its
    // handler, with the operator as a constant.
    auto arith = [&](auto op, bool toCell, auto chained) __attribute__((always_inline))->bool {
        // Without `chained` the translation gave it no load pushed first and no second
        // operator, and the handler tests for neither.
        constexpr bool more = decltype(chained)::value;
        const RegisterOperation* r = e->details;
        Value* pa = nullptr;
        Value* pb = nullptr;
        if (!operandsOf(r, frame, pa, pb)) return false;
        const Value a = *pa;
        const Value b = *pb;
        Value* d = r->d.in(frame);
        const auto chain = static_cast<Op>(r->chainOperator);
        if (bothInts(a, b)) [[likely]] {
            std::int32_t result = zintra::intArithmetic(op, asInt(a), asInt(b));
            if (more && r->chainOperator != 0) {
                const Value c = *r->c.in(frame);
                if (!isInt(c) || (r->thirdOperator != 0 && !isInt(*r->third.in(frame))))
                    [[unlikely]] {
                    // An int result meeting a float becomes the float nearest to it, and the
                    // result is a float; meeting a char, the char's code, and the result an int
                    // (two chars or a string are left to the instructions).
                    Value mixed;
                    if (!chainedResult(r, frame, makeInt(result), mixed) ||
                        !pushFirst(r, sp, frame))
                        return false;
                    const bool whole = isInt(mixed);
                    putResult(*d, whole && !toCell ? pushedWhole(r, asInt(mixed)) : mixed, toCell);
                    sp = byteOffset(frame, r->afterBytes);
                    pc = whole ? e->onward : e->otherOnward;
                    return true;
                }
                result = r->foldsFirst ? intArithmetic(r->chainOperator, asInt(c), result)
                                       : intArithmetic(r->chainOperator, result, asInt(c));
                if (r->thirdOperator != 0) {
                    const std::int32_t third = asInt(*r->third.in(frame));
                    result = r->thirdOnLeft ? intArithmetic(r->thirdOperator, third, result)
                                            : intArithmetic(r->thirdOperator, result, third);
                }
            }
            if (more && !pushFirst(r, sp, frame)) return false;
            putResult(*d, toCell ? makeInt(result) : pushedWhole(r, result), toCell);
            sp = byteOffset(frame, r->afterBytes);
            pc = e->onward;
            return true;
        }
        // Floats next (a Mod of floats is an error the instructions report), then ints with
        // chars, then a string.
        if (decltype(op)::value != Op::Mod && bothNumbers(a, b)) {
            float result = floatArithmetic(op, asNumber(a), asNumber(b));
            if (more && r->chainOperator != 0) {
                // The second operator meets a float result: an int or a float, never Mod.
                const Value c = *r->c.in(frame);
                if (chain == Op::Mod || !isNumber(c)) return false;
                const float y = asNumber(c);
                result = r->foldsFirst ? floatArithmetic(chain, y, result)
                                       : floatArithmetic(chain, result, y);
                if (r->thirdOperator != 0) {
                    const Value t = *r->third.in(frame);
                    const auto third = static_cast<Op>(r->thirdOperator);
                    if (third == Op::Mod || !isNumber(t)) return false;
                    result = r->thirdOnLeft ? floatArithmetic(third, asNumber(t), result)
                                            : floatArithmetic(third, result, asNumber(t));
                }
            }
            if (more && !pushFirst(r, sp, frame)) return false;
            putResult(*d, makeFloat(result), toCell);
            sp = byteOffset(frame, r->afterBytes);
            pc = e->otherOnward;
            return true;
        }
        if (bothWhole(a, b)) {
            // A char meeting an int gives an int; two chars give a char, which goes on to the
            // conversion that follows (where an int result skips a ToInt), and one that a
            // ToFloat would take is left to the instructions. A second and third operator go on
            // from either.
            const std::int32_t whole = intArithmetic(op, asWhole(a), asWhole(b));
            Value result = isChar(a) && isChar(b) ? makeChar(low8(whole)) : makeInt(whole);
            if (more && r->chainOperator != 0 && !chainedResult(r, frame, result, result))
                return false;
            if ((isChar(result) && r->floatResult) || (more && !pushFirst(r, sp, frame)))
                return false;
            if (isInt(result) && !toCell) result = pushedWhole(r, asInt(result));
            putResult(*d, result, toCell);
            sp = byteOffset(frame, r->afterBytes);
            pc = isInt(result) ? e->onward : e->otherOnward;
            return true;
        }
        if (decltype(op)::value == Op::Add && toCell && !more && isString(a) && r->elements == 0) {
            Value* const lowest = byteOffset(frame, r->afterBytes);
            if (!storeAppended(*d, *pa, isPopped(pa, lowest, sp), *pb, isPopped(pb, lowest, sp)))
                return false;
            sp = lowest;
            pc = e->onward;
            return true;
        }
        return false;
    };
    // The result of a op b compared with c, never pushed, and the branch on it. An int result
    // meets a float c as the float nearest to it, as type agreement makes it.
    auto arithBranch = [&](auto op) __attribute__((always_inline))->bool {
        const RegisterOperation* r = e->details;
        Value* a = nullptr;
        Value* b = nullptr;
        Value result;
        int order = 0;
        if (!operandsOf(r, frame, a, b) || !numberResult(op, *a, *b, result) ||
            !orderOfValues(result, *r->c.in(frame), order))
            return false;
        sp = byteOffset(frame, r->afterBytes);
        pc = holds(r->branchOutcomes, order) ? e->onward : e->otherOnward;
        return true;
    };
    // ArithStore, then the test of the cell it stored: an int result against an int at once;
    // a float result goes on to the test's own operation.
    auto arithStoreBranch = [&](auto op) __attribute__((always_inline))->bool {
        const RegisterOperation* r = e->details;
        Value result;
        if (!numberResult(op, *r->a.in(frame), *r->b.in(frame), result)) return false;
        putResult(*r->d.in(frame), result, true);
        sp = byteOffset(frame, r->afterBytes);
        const Value c = *r->c.in(frame);
        if (isInt(result) && isInt(c)) [[likely]]
            pc = holds(r->branchOutcomes, orderOf(asInt(result), asInt(c))) ? e->onward
                                                                            : e->otherOnward;
        else
            pc = static_cast<std::uint32_t>(r->first);
        return true;
    };
    // A comparison (Compare pushes 1 or 0, CompareBranch goes on by it) for the outcomes it
    // holds for, known when the interpreter is compiled: two ints compare at once, anything
    // else through the order of its operands.
    auto compareWith = [&](auto outcomes, bool branches) __attribute__((always_inline))->bool {
        const RegisterOperation* r = e->details;
        Value* pa = nullptr;
        Value* pb = nullptr;
        if (!operandsOf(r, frame, pa, pb)) return false;
        const Value a = *pa;
        const Value b = *pb;
        bool truth = false;
        if (bothInts(a, b)) [[likely]] {
            truth = intHolds<decltype(outcomes)::value>(asInt(a), asInt(b));
            if (!pushFirst(r, sp, frame)) return false;
        } else {
            int order = 0;
            if (!orderOfValues(a, b, order) || !pushFirst(r, sp, frame)) {
                // Compare's result takes the lowest temporary's slot.
                const Value* lowest = branches ? byteOffset(frame, r->afterBytes) : r->d.in(frame);
                order = stringOrder(r, pa, pb, lowest, sp);
                if (order == kNoOrder) return false;
            }
            truth = holds(outcomes, order);
        }
        if (!branches) *r->d.in(frame) = makeInt(truth ? 1 : 0);
        sp = byteOffset(frame, r->afterBytes);
        pc = truth || !branches ? e->onward : e->otherOnward;
        return true;
    };
    // What a built-in of text leaves: in the result cell, as CallBI leaves it, and pushed or
    // stored.
    auto textResult = [&](Value result) __attribute__((always_inline)) {
        const RegisterOperation* r = e->details;
        dropString(m_pool, m.m_result);
        m.m_result = result;
        putResult(*r->d.in(frame), result, r->toCell);
        sp = byteOffset(frame, r->afterBytes);
        pc = e->onward;
    };
    // A comparison joined by And or Or to the truth below it, an int as a comparison leaves it:
    // the truth replaces that one, or decides the branch. Anything else, or a string to
    // compare, takes the instructions.
    auto compareLogicWith = [&](bool branches) __attribute__((always_inline))->bool {
        const RegisterOperation* r = e->details;
        Value* before = r->c.in(frame);
        Value* a = nullptr;
        Value* b = nullptr;
        int order = 0;
        if (!isInt(*before) || !operandsOf(r, frame, a, b) || !orderOfValues(*a, *b, order))
            return false;
        const bool last = holds(e->outcomes, order);
        const bool truth = r->chainOperator == static_cast<std::uint8_t>(Op::And)
                               ? asInt(*before) != 0 && last
                               : asInt(*before) != 0 || last;
        sp = byteOffset(frame, r->afterBytes);
        if (!branches) {
            *before = makeInt(truth ? 1 : 0);
            pc = e->onward;
            return true;
        }
        pc = truth == (r->branchOutcomes != 0) ? e->onward : e->otherOnward;
        return true;
    };

    if (roomKept && end - frame < m_decoded.mostAtStart) keepRoom(m_decoded.mostAtStart);
    // Where a Ret may land, while the run is translated (see `landed`).
    const Landing* const landings = m_decoded.landings.data();
    bool checkLandings = !m_decoded.landings.empty();

next:
    e = ops + pc;
    goto* rows[runFlag.load(std::memory_order_relaxed)][pc];

landed:
    // Every Ret of a translated run lands where the stack stands as the translation found; one
    // that does not (its frame link or return address written over) sends the rest of the run
    // one instruction at a time. Return, a register operation, runs only while that holds.
    if (!checkLandings) goto next;
returned:
    if (!landsAsFound(landings[pc], sp, frame, end)) [[unlikely]] {
        checkLandings = false;
        runAlone(running, kindHandlers);
    }
    goto next;

plain:
    // A register operation whose fast case does not apply runs its first instruction alone; one
    // that takes an element goes back, for the rest of the run, to the operations its address
    // has without elements.
    ++m.m_fallbacks;
    if (e->details->elements != 0) [[unlikely]] {
        const std::uint32_t at = codeAddress(ops, e);
        m_decoded.ops[at] = m_decoded.alternatives[e->details->alternative];
        running[at] = handlerOf(m_decoded.ops[at]);
        goto* running[at];
    }
    goto* kindHandlers[e->op];

indexedNext:
    // Array's successor sees the offset; the run flag is checked as for any instruction.
    if (!runFlag.load(std::memory_order_relaxed)) [[unlikely]]
        goto stopped;
    e = ops + pc;
    if (e->kind >= DecodedKind::Undefined && e->kind <= DecodedKind::End) goto* running[pc];
    goto* indexedHandlers[e->op];

undefined:
    m.runtimeError("Undefined opcode");
    goto next;
truncated:
    invalid("the operand of " + opName(opOf(e)) + " runs past the end of the code",
            codeAddress(ops, e));
    goto next;
codeEnd:
    invalid("the code ends without Halt", codeAddress(ops, e));
    goto next;

cInt:
    pc = e->next;
    if (room(1)) [[likely]]
        *sp++ = makeInt(e->operand);
    goto next;
cChar:
    pc = e->next;
    if (room(1)) [[likely]]
        *sp++ = makeChar(static_cast<std::int8_t>(e->operand));
    goto next;
cFloat:
    copies = 1;
cFloatCopies : {
    pc = e->next;
    const auto index = static_cast<std::uint32_t>(e->operand);
    if (index >= floatCount) [[unlikely]] {
        invalid("float index " + std::to_string(index) + " is past the float table",
                codeAddress(ops, e));
        goto next;
    }
    if (!room(copies)) goto next;
    const std::uint32_t bits = readU32LE(floats + 4 * index);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    for (std::int64_t i = 0; i < copies; ++i)
        *sp++ = makeFloat(f);
    goto next;
}
cString:
    copies = 1;
cStringCopies:
    pc = e->next;
    m.m_stackTop = sp;
    pushStringLiteral(static_cast<std::uint32_t>(e->operand), copies, codeAddress(ops, e));
    reload();
    goto next;
cIndexed:
    // k copies of the constant, none for k <= 0.
    copies = std::max<std::int64_t>(k, 0);
    if (opOf(e) == Op::CFloat) goto cFloatCopies;
    if (opOf(e) == Op::CString) goto cStringCopies;
    pc = e->next;
    if (!room(copies)) goto next;
    for (std::int64_t i = 0; i < copies; ++i)
        *sp++ = opOf(e) == Op::CInt ? makeInt(e->operand)
                                    : makeChar(static_cast<std::int8_t>(e->operand));
    goto next;

toType : {
    pc = e->next;
    if (!needs(1)) goto next;
    const auto to = static_cast<Tag>(e->op - static_cast<int>(Op::ToInt));
    if (sp[-1].tag == to) goto next;
    // The numeric conversions of a float expression stay here; the rest take the general path.
    if (to == Tag::Float && isInt(sp[-1])) {
        sp[-1] = makeFloat(static_cast<float>(asInt(sp[-1])));
        goto next;
    }
    if (!convertValue(m_pool, sp[-1], to)) m.outOfMemory();
    goto next;
}

getG:
    k = 0;
getGk:
    pc = e->next;
    if (Value* cell = globalCell(); cell && room(1)) pushCopy(*cell);
    goto next;
getL:
    k = 0;
getLk:
    pc = e->next;
    // Frame cells lie in the stack: make room first, then find the cell.
    if (room(1))
        if (Value* cell = frameCell()) pushCopy(*cell);
    goto next;
setG:
    k = 0;
setGk:
    pc = e->next;
    if (!needs(1)) goto next;
    if (Value* cell = globalCell()) storeTop(*cell);
    goto next;
setL:
    k = 0;
setLk:
    pc = e->next;
    if (!needs(1)) goto next;
    if (Value* cell = frameCell()) storeTop(*cell);
    goto next;

array:
    pc = e->next;
    if (!needs(1)) goto next;
    --sp;
    k = intOf(*sp);
    releaseValue(m_pool, *sp);
    goto indexedNext;

stepOp:
    k = 0;
stepOpK : {
    // Prefix (after) or postfix increment and decrement of a cell. Room first: growing the
    // stack moves the frame cells.
    pc = e->next;
    const StepForm form = stepForm(opOf(e));
    if (!room(1)) goto next;
    Value* cell = form.global ? globalCell() : frameCell();
    if (!cell) goto next;
    if (form.after) stepWhole(*cell, form.delta);
    pushCopy(*cell);
    if (!form.after) stepWhole(*cell, form.delta);
    goto next;
}

add:
sub:
mult:
div:
mod:
    pc = e->next;
    if (!needs(2)) goto next;
    if (isInt(sp[-2]) && isInt(sp[-1])) [[likely]] {
        sp[-2] = makeInt(intArithmetic(e->op, asInt(sp[-2]), asInt(sp[-1])));
        --sp;
        goto next;
    }
    if (isFloat(sp[-2]) && isFloat(sp[-1]) && opOf(e) != Op::Mod) {
        sp[-2] = makeFloat(floatArithmetic(opOf(e), asFloat(sp[-2]), asFloat(sp[-1])));
        --sp;
        goto next;
    }
    if (bothWhole(sp[-2], sp[-1])) {
        // A character's code against a constant or a count, as text scans do.
        const std::int32_t r = intArithmetic(e->op, asWhole(sp[-2]), asWhole(sp[-1]));
        sp[-2] = isChar(sp[-2]) && isChar(sp[-1]) ? makeChar(low8(r)) : makeInt(r);
        --sp;
        goto next;
    }
    if (isString(sp[-2]) && opOf(e) == Op::Add &&
        (isInt(sp[-1]) || isChar(sp[-1]) || isString(sp[-1]))) {
        // The text of an int, a char or a string appended to a string straight from the stack.
        Value tail = *--sp;
        IntTextBuffer digits{};
        char16_t unit = 0;
        const bool appended = appendToTop(appendedText(tail, digits, unit));
        releaseValue(m_pool, tail);
        if (!appended) goto stopped;
        goto next;
    }
    if (!arithmeticError(arithmetic(opOf(e), m_pool, sp[-2], sp[-1]))) --sp;
    goto next;
neg:
    pc = e->next;
    if (needs(1)) arithmeticError(negate(m_pool, sp[-1]));
    goto next;
opNot:
    pc = e->next;
    if (needs(1)) sp[-1] = makeInt(truthOf(m_pool, sp[-1]) ? 0 : 1);
    goto next;
andOr : {
    pc = e->next;
    if (!needs(2)) goto next;
    // An int, as the comparisons that conditions join give, needs no call for its truth.
    const bool b = isInt(sp[-1]) ? asInt(sp[-1]) != 0 : truthOf(m_pool, sp[-1]);
    const bool a = isInt(sp[-2]) ? asInt(sp[-2]) != 0 : truthOf(m_pool, sp[-2]);
    --sp;
    sp[-1] = makeInt((opOf(e) == Op::And ? (a && b) : (a || b)) ? 1 : 0);
    goto next;
}

eq:
nEq:
lt:
lte:
gt:
gte:
    pc = e->next;
    if (!needs(2)) goto next;
    if (isInt(sp[-2]) && isInt(sp[-1])) [[likely]] {
        sp[-2] = makeInt(holds(e->outcomes, orderOf(asInt(sp[-2]), asInt(sp[-1]))) ? 1 : 0);
        --sp;
        goto next;
    }
    if (isFloat(sp[-2]) && isFloat(sp[-1])) {
        const int order = floatOrder(asFloat(sp[-2]), asFloat(sp[-1]));
        sp[-2] = makeInt(holds(e->outcomes, order) ? 1 : 0);
        --sp;
        goto next;
    }
    if (bothWhole(sp[-2], sp[-1])) {
        sp[-2] = makeInt(holds(e->outcomes, orderOf(asWhole(sp[-2]), asWhole(sp[-1]))) ? 1 : 0);
        --sp;
        goto next;
    }
    if (isString(sp[-2]) && isString(sp[-1])) {
        // Equality needs no order: unequal lengths settle most of it, and a block shared by
        // both sides all of it.
        const int order = opOf(e) == Op::Eq || opOf(e) == Op::NEq
                              ? (sameText(sp[-2].text, sp[-1].text) ? 0 : 1)
                              : compareText(sp[-2].text, sp[-1].text);
        releaseValue(m_pool, sp[-1]);
        releaseValue(m_pool, sp[-2]);
        sp[-2] = makeInt(holds(e->outcomes, order) ? 1 : 0);
        --sp;
        goto next;
    }
    if (compare(opOf(e), m_pool, sp[-2], sp[-1]))
        --sp;
    else
        m.outOfMemory();
    goto next;

jmp : {
    pc = e->next;
    std::uint32_t to = 0;
    if (target(to)) pc = to;
    goto next;
}
jmpZ:
jmpNZ : {
    pc = e->next;
    std::uint32_t to = 0;
    if (!target(to) || !needs(1)) goto next;
    --sp;
    const bool truth = isInt(*sp) ? asInt(*sp) != 0 : truthOf(m_pool, *sp);
    if (truth == (opOf(e) == Op::JmpNZ)) pc = to;
    goto next;
}
call : {
    pc = e->next;
    std::uint32_t to = 0;
    if (!target(to) || !room(1)) goto next;
    *sp++ = makeTagged(Tag::ReturnAddress, static_cast<std::int32_t>(pc));
    pc = to;
    goto next;
}
callBI : {
    pc = e->next;
    const auto row = static_cast<std::uint8_t>(e->operand);
    if (row < kBuiltinCount) {
        const BuiltinHandler handler = m.m_handlers[row];
        if (!handler) {
            m.runtimeError("Built-in '" + std::string(kBuiltins[row].name) +
                           "' is not available in this build");
            goto next;
        }
        m.m_stackTop = sp;
        m.m_builtinAddress = codeAddress(ops, e);
        m.setResultNone();
        handler(m);
        // A handler pops, and may pop into the caller's frame: the frame checks of later
        // instructions see the new height.
        reload();
    }
    if (!room(1)) goto next;
    // The result cell moves to the stack; a string is no longer the cell's.
    *sp++ = m.m_result;
    if (isString(m.m_result)) m.m_result = makeNone();
    goto next;
}
ret : {
    pc = e->next;
    const std::int64_t n = e->operand;
    if (!needs(1)) goto next;
    if (sp[-1].tag != Tag::ReturnAddress) [[unlikely]] {
        invalid("Ret finds no return address on the stack", codeAddress(ops, e));
        goto next;
    }
    if (stackHeight(base, sp) - 1 < n) [[unlikely]] {
        invalid("Ret " + std::to_string(n) + " finds fewer arguments on the stack",
                codeAddress(ops, e));
        goto next;
    }
    const Value ra = *--sp;
    for (std::int64_t i = 0; i < n; ++i)
        releaseValue(m_pool, *--sp);
    *sp++ = m.m_result;  // room: the return address's slot is free
    if (isString(m.m_result)) m.m_result = makeNone();
    pc = static_cast<std::uint32_t>(asInt(ra));
    goto landed;
}
setRet:
    pc = e->next;
    if (!needs(1)) goto next;
    releaseValue(m_pool, m.m_result);
    m.m_result = *--sp;
    goto next;
setRet0:
    pc = e->next;
    releaseValue(m_pool, m.m_result);
    m.m_result = makeInt(0);
    goto next;
pop:
    pc = e->next;
    if (needs(1)) releaseValue(m_pool, *--sp);
    goto next;
popN : {
    pc = e->next;
    const std::int64_t n = e->operand;
    if (stackHeight(base, sp) < n) [[unlikely]] {
        underflow(Op::PopN, codeAddress(ops, e));
        goto next;
    }
    for (std::int64_t i = 0; i < n; ++i)
        releaseValue(m_pool, *--sp);
    goto next;
}
link : {
    pc = e->next;
    const std::int64_t first = stackHeight(base, sp) + 1 - e->operand - 2;
    if (first < 0) [[unlikely]] {
        invalid("Link " + std::to_string(e->operand) + " finds fewer arguments on the stack",
                codeAddress(ops, e));
        goto next;
    }
    if (!room(1)) goto next;
    *sp++ = makeTagged(Tag::FrameLink, static_cast<std::int32_t>(frame - base));
    frame = base + first;
    if (roomKept && end - frame < std::int64_t{e->onward}) keepRoom(e->onward);
    goto next;
}
unLink:
    pc = e->next;
    if (!needs(1)) goto next;
    if (sp[-1].tag != Tag::FrameLink) [[unlikely]] {
        invalid("UnLink finds no frame link on the stack", codeAddress(ops, e));
        goto next;
    }
    frame = base + asInt(*--sp);
    goto next;
halt:
    m.m_outcome = RunOutcome::Halted;
    m.m_stackTop = sp;
    return;
swap:
    pc = e->next;
    if (needs(2)) std::swap(sp[-1], sp[-2]);
    goto next;

    // The register operations. Each fast case below has exactly the effect of its instructions
    // run one by one; anything else (a string where the case takes none, a type it does not
    // take) goes to `plain`.
compareLogic:
    if (compareLogicWith(false)) goto next;
    goto plain;
compareLogicBranch:
    if (compareLogicWith(true)) goto next;
    goto plain;
logicBranch : {
    // Two ints, as comparisons leave them; anything else takes And or Or alone.
    const RegisterOperation* r = e->details;
    const Value a = *r->a.in(frame);
    const Value b = *r->b.in(frame);
    if (!bothInts(a, b)) goto plain;
    const bool truth = e->runOperator == static_cast<std::uint8_t>(Op::And)
                           ? asInt(a) != 0 && asInt(b) != 0
                           : asInt(a) != 0 || asInt(b) != 0;
    sp = byteOffset(frame, r->afterBytes);
    pc = truth == (r->branchOutcomes != 0) ? e->onward : e->otherOnward;
    goto next;
}
move : {
    const RegisterOperation* r = e->details;
    Value* from = r->a.in(frame);
    if (r->elements != 0 && !elementAt(r->elementA, frame, from)) goto plain;
    Value* cell = r->d.in(frame);
    if (!isString(*from) && !isString(*cell)) [[likely]] {
        *cell = *from;
    } else {
        // A temporary that the Pop would release moves into the cell; a load of a place is a
        // copy, which shares the text. Copy first: the cell may be the place itself.
        const Value copy = r->takesTemporary || !isString(*from) ? *from : shareString(*from);
        releaseValue(m_pool, *cell);
        *cell = copy;
    }
    sp = byteOffset(frame, r->afterBytes);
    pc = e->onward;
    goto next;
}
stepCellOp : {
    const RegisterOperation* r = e->details;
    if (!stepWhole(*r->d.in(frame), r->delta)) goto plain;
    pc = e->onward;
    goto next;
}
stepBranch : {
    // The step, then the test: of two ints at once; anything else goes on to the test's own
    // operation, the step done.
    const RegisterOperation* r = e->details;
    if (!stepWhole(*r->d.in(frame), r->delta)) goto plain;
    const Value a = *r->a.in(frame);
    const Value b = *r->b.in(frame);
    if (bothInts(a, b)) [[likely]]
        pc = holds(r->branchOutcomes, orderOf(asInt(a), asInt(b))) ? e->onward : e->otherOnward;
    else
        pc = static_cast<std::uint32_t>(r->first);
    goto next;
}
indexLoad : {
    const RegisterOperation* r = e->details;
    Value* element = r->a.in(frame);
    if (!elementAt(r->elementA, frame, element)) goto plain;
    *r->b.in(frame) = isString(*element) ? shareString(*element) : *element;
    sp = byteOffset(frame, r->afterBytes);
    pc = e->onward;
    goto next;
}
indexStore : {
    const RegisterOperation* r = e->details;
    Value* element = r->a.in(frame);
    Value* value = r->b.in(frame);
    if (!elementAt(r->elementA, frame, element) ||
        (r->elements != 0 && !elementAt(r->elementB, frame, value)))
        goto plain;
    if (!isString(*value) && !isString(*element)) [[likely]]
        *element = *value;
    else
        storeString(*element, *value, byteOffset(frame, r->afterBytes), sp);
    sp = byteOffset(frame, r->afterBytes);
    pc = e->onward;
    goto next;
}
push : {
    // A load and the conversion after it, when the conversion has nothing to do or converts
    // between numbers as the instruction does (a float of an int, an int of a char, a char of an
    // int's low 8 bits); any other conversion runs as its instruction.
    const RegisterOperation* r = e->details;
    const Value v = *r->a.in(frame);
    if (r->delta < 0 || v.tag == static_cast<Tag>(r->delta)) [[likely]]
        *sp = isString(v) ? shareString(v) : v;
    else if (r->delta == static_cast<std::int32_t>(Tag::Float) && isInt(v))
        *sp = makeFloat(static_cast<float>(asInt(v)));
    else if (r->delta == static_cast<std::int32_t>(Tag::Int) && isChar(v))
        *sp = makeInt(asChar(v));
    else if (r->delta == static_cast<std::int32_t>(Tag::Char) && isInt(v))
        *sp = makeChar(low8(asInt(v)));
    else
        goto plain;
    sp = byteOffset(frame, r->afterBytes);
    pc = e->onward;
    goto next;
}
charAtOp : {
    // strgetc of a string and an int, as its handler reads them; anything else (a char index,
    // a conversion to make) takes the instructions.
    const RegisterOperation* r = e->details;
    const Value* s = r->a.in(frame);
    const Value* i = r->b.in(frame);
    if (!isString(*s) || !isInt(*i) || !m.m_handlers[builtinIndex("strgetc")]) goto plain;
    textResult(makeChar(charAt(asText(*s), asInt(*i))));
    goto next;
}
lengthOf : {
    const Value* s = e->details->a.in(frame);
    if (!isString(*s) || !m.m_handlers[builtinIndex("strlen")]) goto plain;
    textResult(makeInt(static_cast<std::int32_t>(asText(*s).size())));
    goto next;
}
returnOp : {
    // SetRet, PopN, UnLink and Ret n at once, once the frame link and return address are
    // known to be there: the value goes straight to the slot of the first argument, where Ret
    // leaves the result, and the result cell keeps what Ret leaves in it. The slots given up are
    // above the new top, so their strings are released without clearing them.
    const RegisterOperation* r = e->details;
    Value* const after = byteOffset(frame, r->afterBytes);
    Value* const top = after - r->delta;
    if (top[-1].tag != Tag::FrameLink || top[-2].tag != Tag::ReturnAddress) goto plain;
    Value* const result = top - 2 - r->count;
    const Value* from = r->a.in(frame);
    // Most functions hold no string where they return: nothing to release, and the value
    // stays in registers, with no call on the way.
    if (!isString(*from) && !isString(m.m_result) && !holdsString(result, top - 2) &&
        !holdsString(top, after)) [[likely]] {
        const Value value = *from;
        frame = base + asInt(top[-1]);
        pc = static_cast<std::uint32_t>(asInt(top[-2]));
        *result = value;
        sp = result + 1;
        m.m_result = value;
        goto returned;
    }
    // A temporary moves; a load of a place (which PopN may release) is a copy.
    const Value value = r->takesTemporary || !isString(*from) ? *from : shareString(*from);
    for (Value* v = after; v > top;)
        dropString(m_pool, *--v);
    frame = base + asInt(top[-1]);
    pc = static_cast<std::uint32_t>(asInt(top[-2]));
    for (Value* v = top - 2; v > result;)
        dropString(m_pool, *--v);
    *result = value;
    sp = result + 1;
    dropString(m_pool, m.m_result);
    m.m_result = isString(value) ? makeNone() : value;
    goto returned;
}
callLink : {
    const RegisterOperation* r = e->details;
    // Call pushes the return address, the callee's Link the frame link; the frame starts at the
    // first of its n arguments.
    if (stackHeight(base, sp) < r->count) goto plain;
    Value* first = sp - r->count;
    // The callee's frame gets the room its code needs, which covers the two Values pushed here.
    if (end - first < r->limit) [[unlikely]] {
        const std::ptrdiff_t firstIndex = first - base;
        m.m_stackTop = sp;
        if (!m.reserveStack(first + r->limit - sp)) {
            roomKept = false;
            runAlone(running, kindHandlers);
            goto plain;
        }
        reload();
        first = base + firstIndex;
    }
    sp[0] = makeTagged(Tag::ReturnAddress, static_cast<std::int32_t>(e->next));
    sp[1] = makeTagged(Tag::FrameLink, static_cast<std::int32_t>(frame - base));
    sp += 2;
    frame = first;
    pc = e->onward;
    goto next;
}
appendLiteral : {
    // The plain pair pushes a copy of the literal and appends it; the run appends the literal
    // itself.
    if (stackHeight(base, sp) < 1 || !isString(sp[-1]) || sp == end) goto plain;
    std::u16string_view literal;
    if (!literalText(static_cast<std::uint32_t>(e->operand), literal)) goto plain;
    if (!appendToTop(literal)) goto stopped;
    pc = e->onward;
    goto next;
}
appendInt : {
    if (stackHeight(base, sp) < 2 || !isString(sp[-2]) || !isInt(sp[-1])) goto plain;
    IntTextBuffer digits{};
    const std::u16string_view text = intToText(asInt(sp[-1]), digits);
    --sp;
    if (!appendToTop(text)) goto stopped;
    pc = e->onward;
    goto next;
}

arithBranchAdd:
    if (arithBranch(OperatorConstant<Op::Add>{})) goto next;
    goto plain;
arithBranchSub:
    if (arithBranch(OperatorConstant<Op::Sub>{})) goto next;
    goto plain;
arithBranchMult:
    if (arithBranch(OperatorConstant<Op::Mult>{})) goto next;
    goto plain;
arithBranchDiv:
    if (arithBranch(OperatorConstant<Op::Div>{})) goto next;
    goto plain;
arithBranchMod:
    if (arithBranch(OperatorConstant<Op::Mod>{})) goto next;
    goto plain;
arithStoreBranchAdd:
    if (arithStoreBranch(OperatorConstant<Op::Add>{})) goto next;
    goto plain;
arithStoreBranchSub:
    if (arithStoreBranch(OperatorConstant<Op::Sub>{})) goto next;
    goto plain;
arithStoreBranchMult:
    if (arithStoreBranch(OperatorConstant<Op::Mult>{})) goto next;
    goto plain;
arithStoreBranchDiv:
    if (arithStoreBranch(OperatorConstant<Op::Div>{})) goto next;
    goto plain;
arithStoreBranchMod:
    if (arithStoreBranch(OperatorConstant<Op::Mod>{})) goto next;
    goto plain;
compare1:
    if (compareWith(OutcomesConstant<1>{}, false)) goto next;
    goto plain;
compare2:
    if (compareWith(OutcomesConstant<2>{}, false)) goto next;
    goto plain;
compare3:
    if (compareWith(OutcomesConstant<3>{}, false)) goto next;
    goto plain;
compare4:
    if (compareWith(OutcomesConstant<4>{}, false)) goto next;
    goto plain;
compare5:
    if (compareWith(OutcomesConstant<5>{}, false)) goto next;
    goto plain;
compare6:
    if (compareWith(OutcomesConstant<6>{}, false)) goto next;
    goto plain;
compareBranch1:
    if (compareWith(OutcomesConstant<1>{}, true)) goto next;
    goto plain;
compareBranch2:
    if (compareWith(OutcomesConstant<2>{}, true)) goto next;
    goto plain;
compareBranch3:
    if (compareWith(OutcomesConstant<3>{}, true)) goto next;
    goto plain;
compareBranch4:
    if (compareWith(OutcomesConstant<4>{}, true)) goto next;
    goto plain;
compareBranch5:
    if (compareWith(OutcomesConstant<5>{}, true)) goto next;
    goto plain;
compareBranch6:
    if (compareWith(OutcomesConstant<6>{}, true)) goto next;
    goto plain;
arithAdd:
    if (arith(OperatorConstant<Op::Add>{}, false, std::bool_constant<false>{})) goto next;
    goto plain;
arithSub:
    if (arith(OperatorConstant<Op::Sub>{}, false, std::bool_constant<false>{})) goto next;
    goto plain;
arithMult:
    if (arith(OperatorConstant<Op::Mult>{}, false, std::bool_constant<false>{})) goto next;
    goto plain;
arithDiv:
    if (arith(OperatorConstant<Op::Div>{}, false, std::bool_constant<false>{})) goto next;
    goto plain;
arithMod:
    if (arith(OperatorConstant<Op::Mod>{}, false, std::bool_constant<false>{})) goto next;
    goto plain;
arithStoreAdd:
    if (arith(OperatorConstant<Op::Add>{}, true, std::bool_constant<false>{})) goto next;
    goto plain;
arithStoreSub:
    if (arith(OperatorConstant<Op::Sub>{}, true, std::bool_constant<false>{})) goto next;
    goto plain;
arithStoreMult:
    if (arith(OperatorConstant<Op::Mult>{}, true, std::bool_constant<false>{})) goto next;
    goto plain;
arithStoreDiv:
    if (arith(OperatorConstant<Op::Div>{}, true, std::bool_constant<false>{})) goto next;
    goto plain;
arithStoreMod:
    if (arith(OperatorConstant<Op::Mod>{}, true, std::bool_constant<false>{})) goto next;
    goto plain;
arithChainAdd:
    if (arith(OperatorConstant<Op::Add>{}, false, std::bool_constant<true>{})) goto next;
    goto plain;
arithChainSub:
    if (arith(OperatorConstant<Op::Sub>{}, false, std::bool_constant<true>{})) goto next;
    goto plain;
arithChainMult:
    if (arith(OperatorConstant<Op::Mult>{}, false, std::bool_constant<true>{})) goto next;
    goto plain;
arithChainDiv:
    if (arith(OperatorConstant<Op::Div>{}, false, std::bool_constant<true>{})) goto next;
    goto plain;
arithChainMod:
    if (arith(OperatorConstant<Op::Mod>{}, false, std::bool_constant<true>{})) goto next;
    goto plain;
arithStoreChainAdd:
    if (arith(OperatorConstant<Op::Add>{}, true, std::bool_constant<true>{})) goto next;
    goto plain;
arithStoreChainSub:
    if (arith(OperatorConstant<Op::Sub>{}, true, std::bool_constant<true>{})) goto next;
    goto plain;
arithStoreChainMult:
    if (arith(OperatorConstant<Op::Mult>{}, true, std::bool_constant<true>{})) goto next;
    goto plain;
arithStoreChainDiv:
    if (arith(OperatorConstant<Op::Div>{}, true, std::bool_constant<true>{})) goto next;
    goto plain;
arithStoreChainMod:
    if (arith(OperatorConstant<Op::Mod>{}, true, std::bool_constant<true>{})) goto next;
    goto plain;

stopped:
    m.m_stackTop = sp;
    m.m_resumeAddress = pc;
    m.m_stopFrame = static_cast<std::int32_t>(frame - base);
}
#pragma GCC diagnostic pop

// The literal at a string-table offset, read in place; false when the offset is past the table
// or the host is big-endian (the table is little-endian UTF-16).
bool Interpreter::literalText(std::uint32_t offset, std::u16string_view& text) const {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (offset >= m.m_applet.stringTable().size() / 2) return false;
    text = {reinterpret_cast<const char16_t*>(m.m_applet.stringTable().data()) + offset,
            literalLength(offset)};
    return true;
}

// The units of the literal at an offset inside the string table: up to its terminator, or to
// the end of the table for a string without one.
std::size_t Interpreter::literalLength(std::uint32_t offset) const {
    const std::span<const std::uint8_t> table = m.m_applet.stringTable();
    const std::size_t units = table.size() / 2;
    std::size_t length = 0;
    while (offset + length < units && readU16LE(table.data() + 2 * (offset + length)) != 0)
        ++length;
    return length;
}

// Pushes count copies of the literal at a string-table offset.
bool Interpreter::pushStringLiteral(std::uint32_t offset, std::int64_t count, std::uint32_t at) {
    const std::span<const std::uint8_t> table = m.m_applet.stringTable();
    const std::size_t units = table.size() / 2;
    if (offset >= units) {
        m.invalidApplet("string offset " + std::to_string(offset) + " is past the string table",
                        at);
        return false;
    }
    const std::size_t length = literalLength(offset);
    const std::uint8_t* const first = table.data() + 2 * std::size_t{offset};
    for (std::int64_t copy = 0; copy < count; ++copy) {
        if (m.m_stackTop == m.m_stackEnd && !m.growStack(1)) return false;
        auto* text = static_cast<char16_t*>(m_pool.allocate(2 * (length + 1)));
        if (!text) {
            m.outOfMemory();
            return false;
        }
        // The table is little-endian UTF-16, as the host's own char16_t on every x86 and ARM
        // Linux: one copy then; byte by byte elsewhere.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(text, first, 2 * length);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                text[i] = readU16LE(first + 2 * i);
        }
        *m.m_stackTop++ = makeStringOwning(text);
    }
    return true;
}

RunOutcome Machine::run() {
    if (!m_applet.loaded()) return m_outcome = RunOutcome::NotLoaded;
    m_outcome = RunOutcome::Stopped;
    releaseValue(m_valuePool, m_result);
    releaseGlobals();  // a second run starts from fresh cells, not from the last run's strings
    m_fallbacks = 0;
    if (allocateStack() && initialiseGlobals()) {
        m_interpreting = true;
        Interpreter(*this).execute();
        m_interpreting = false;
        reportDeferred();
    }
    freeStack();
    return m_outcome;
}

}  // namespace zintra
