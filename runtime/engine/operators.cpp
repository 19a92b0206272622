// Operators after type agreement, by type, with the runtime errors the strings raise.
#include "runtime/engine/operators.h"

#include "runtime/engine/conversions.h"

namespace zintra {

namespace {

// Keeps the low byte as a signed char: char arithmetic done in int, such as 100 + 100 = 200
// (0xC8), comes back as -56.
std::int8_t low8(std::int32_t i) {
    return static_cast<std::int8_t>(i & 0xFF);
}

// Only reached for a string operator other than Add, so Div, Mod and any other op all report
// DivideStrings.
OperatorError stringError(Op op) {
    switch (op) {
        case Op::Sub:
            return OperatorError::SubtractStrings;
        case Op::Mult:
            return OperatorError::MultiplyStrings;
        default:
            return OperatorError::DivideStrings;
    }
}

// Relies on the tag order: Int through String are 0..3, so None, ReturnAddress and FrameLink are
// not data.
bool isData(const Value& v) {
    return v.tag <= Tag::String;
}

// Both tags already agree, so a's tag picks the comparison; each branch yields -1, 0 or 1, and Int
// is compared signed.
int order(const Value& a, const Value& b) {
    switch (a.tag) {
        case Tag::Char:
            return (asChar(a) > asChar(b)) - (asChar(a) < asChar(b));
        case Tag::Float:
            return floatOrder(asFloat(a), asFloat(b));
        case Tag::String:
            return compareText(a.text, b.text);
        default:
            return (asInt(a) > asInt(b)) - (asInt(a) < asInt(b));
    }
}

}  // namespace

std::string_view operatorErrorText(OperatorError error) {
    switch (error) {
        case OperatorError::SubtractStrings:
            return "Cannot subtract with strings";
        case OperatorError::MultiplyStrings:
            return "Cannot multiply with strings";
        case OperatorError::DivideStrings:
            return "Cannot divide with strings";
        case OperatorError::ModFloat:
            return "Cannot mod with float";
        case OperatorError::NegateStrings:
            return "Cannot negate strings";
        default:
            return {};
    }
}

bool agreeTypes(MemoryPool& pool, Value& a, Value& b) {
    if (!isData(a)) a = makeInt(intOf(a));
    if (!isData(b)) b = makeInt(intOf(b));
    if (a.tag == b.tag) return true;
    // Equal tags returned above, so reaching Int here means one Int and one Char: char 5 with int
    // 300 compares and computes as int.
    Tag common = Tag::Int;
    if (isString(a) || isString(b))
        common = Tag::String;
    else if (isFloat(a) || isFloat(b))
        common = Tag::Float;
    // A failed conversion of a stops before b is converted.
    return convertValue(pool, a, common) && convertValue(pool, b, common);
}

OperatorError arithmetic(Op op, MemoryPool& pool, Value& a, Value& b) {
    // Nothing is released on this path.
    if (!agreeTypes(pool, a, b)) return OperatorError::OutOfMemory;
    switch (a.tag) {
        case Tag::Char:
            // The sum wraps like a byte: char 127 + 1 gives 128 in int, which low8 turns into
            // -128.
            a = makeChar(low8(intArithmetic(op, asChar(a), asChar(b))));
            return OperatorError::None;
        case Tag::Float:
            // Floats own nothing, so returning here needs no release.
            if (op == Op::Mod) return OperatorError::ModFloat;
            a = makeFloat(floatArithmetic(op, asFloat(a), asFloat(b)));
            return OperatorError::None;
        case Tag::String: {
            // Both are released, so a and b are left as the no-value for the caller.
            if (op != Op::Add) {
                releaseValue(pool, b);
                releaseValue(pool, a);
                return stringError(op);
            }
            // a's own block grows to hold b: one copy of b, none of a.
            char16_t* joined = appendText(pool, a.text, asText(b));
            // b goes in either case; when the append fails, a's old block is still valid and is
            // released below.
            releaseValue(pool, b);
            if (!joined) {
                releaseValue(pool, a);
                return OperatorError::OutOfMemory;
            }
            a = makeStringOwning(joined);
            return OperatorError::None;
        }
        default:
            a = makeInt(intArithmetic(op, asInt(a), asInt(b)));
            return OperatorError::None;
    }
}

OperatorError negate(MemoryPool& pool, Value& a) {
    if (!isData(a)) a = makeInt(intOf(a));
    switch (a.tag) {
        case Tag::Char:
            // Negating char -128 gives int 128, which low8 turns back into -128.
            a = makeChar(low8(-asChar(a)));
            return OperatorError::None;
        case Tag::Float:
            // Subtracting from zero turns 0.0 into +0.0, not -0.0.
            a = makeFloat(0.0f - asFloat(a));
            return OperatorError::None;
        case Tag::String:
            releaseValue(pool, a);
            return OperatorError::NegateStrings;
        default:
            // wrapSub keeps the most negative int as itself instead of overflowing.
            a = makeInt(wrapSub(0, asInt(a)));
            return OperatorError::None;
    }
}

bool compare(Op op, MemoryPool& pool, Value& a, Value& b) {
    if (!agreeTypes(pool, a, b)) return false;
    // The order is taken before the release, which frees string text and turns both into the
    // no-value.
    const int c = order(a, b);
    releaseValue(pool, b);
    releaseValue(pool, a);
    bool result = false;
    switch (op) {
        case Op::Eq:
            result = c == 0;
            break;
        case Op::NEq:
            result = c != 0;
            break;
        case Op::LT:
            result = c < 0;
            break;
        case Op::LTE:
            result = c <= 0;
            break;
        case Op::GT:
            result = c > 0;
            break;
        // Covers GTE.
        default:
            result = c >= 0;
            break;
    }
    a = makeInt(result ? 1 : 0);
    return true;
}

}  // namespace zintra
