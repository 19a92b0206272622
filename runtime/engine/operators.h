// Type agreement and the arithmetic, negation and comparison opcodes on every type.
#pragma once

#include <string_view>

#include "core/memory_pool.h"
#include "core/opcodes.h"
#include "runtime/engine/value.h"

namespace zintra {

enum class OperatorError {
    None,
    SubtractStrings,
    MultiplyStrings,
    DivideStrings,
    ModFloat,
    NegateStrings,
    OutOfMemory,  // a string could not be allocated: the "Running out memory" path
};

// The runtime error text of an operator error (empty for None and OutOfMemory).
std::string_view operatorErrorText(OperatorError error);

// Brings a (left) and b (right) to one type in place: a string wins, then a float, then int
// over char. Tags 4..6 first become the int of their payload. False when out of memory.
bool agreeTypes(MemoryPool& pool, Value& a, Value& b);

// a := a op b for Add, Sub, Mult, Div and Mod; b is released. On an error both are released.
OperatorError arithmetic(Op op, MemoryPool& pool, Value& a, Value& b);

// a := -a.
OperatorError negate(MemoryPool& pool, Value& a);

// a := int 1 or 0 for Eq, NEq, LT, LTE, GT and GTE; both are released. False when out of memory.
bool compare(Op op, MemoryPool& pool, Value& a, Value& b);

// The 32-bit results that wrap instead of overflowing.
inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Truncating division; a zero divisor counts as 1, and the most negative int / -1 is itself.
inline std::int32_t wrapDiv(std::int32_t a, std::int32_t b) {
    if (b == 0) return a;
    if (b == -1) return wrapSub(0, a);
    return a / b;
}
// Remainder with the sign of a; a zero divisor counts as 1, so the remainder is 0.
inline std::int32_t wrapMod(std::int32_t a, std::int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// Add, Sub, Mult, Div or Mod on two ints. Forced inline: the interpreter's loop, where its
// register operations use it, is large enough that GCC would otherwise call it.
[[gnu::always_inline]] inline std::int32_t intArithmetic(Op op, std::int32_t a, std::int32_t b) {
    switch (op) {
        case Op::Add:
            return wrapAdd(a, b);
        case Op::Sub:
            return wrapSub(a, b);
        case Op::Mult:
            return wrapMul(a, b);
        case Op::Div:
            return wrapDiv(a, b);
        default:
            return wrapMod(a, b);
    }
}

// Add, Sub, Mult or Div on two floats (Mod on floats is an error, raised before this).
[[gnu::always_inline]] inline float floatArithmetic(Op op, float a, float b) {
    switch (op) {
        case Op::Add:
            return a + b;
        case Op::Sub:
            return a - b;
        case Op::Mult:
            return a * b;
        default: {
            // Division is done in double and rounded once; the zero test widens the divisor too.
            double divisor = b;
            if (divisor == 0.0) divisor = 1.0;
            return static_cast<float>(static_cast<double>(a) / divisor);
        }
    }
}

// The order of two floats: 0 equal, 1 when a > b, else -1 (so a NaN orders below everything).
inline int floatOrder(float a, float b) {
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

}  // namespace zintra
