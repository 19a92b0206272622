// Conversions between Values, the truth rule, and reading numbers from text.
#include "runtime/engine/conversions.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace zintra {

namespace {

// The blanks that _wtol and wcstod skip (iswspace of the C locale).
bool isBlank(char16_t c) {
    // Tab, line feed, vertical tab, form feed and carriage return are the contiguous run
    // U+0009..U+000D.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Returns the index of the first non-blank unit, or text.size() when the text is all blanks or
// empty.
std::size_t skipBlanks(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// Returns i unchanged when no digit stands there, which is how callers tell whether any digit was
// read.
std::size_t skipDigits(std::u16string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// The longest prefix of text (after the blanks) that wcstod of the platform reads as a decimal
// number: sign, digits, point, digits, exponent. Hexadecimal, inf and nan are not numbers there.
std::string decimalNumberPrefix(std::u16string_view text) {
    std::size_t i = skipBlanks(text);
    const std::size_t start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    const std::size_t intStart = i;
    i = skipDigits(text, i);
    // A sign or point with no digit on either side, as in "+." or ".", gives an empty prefix, so
    // textToFloat yields 0.
    bool anyDigit = i > intStart;
    if (i < text.size() && text[i] == u'.') {
        const std::size_t fracStart = i + 1;
        const std::size_t fracEnd = skipDigits(text, fracStart);
        anyDigit = anyDigit || fracEnd > fracStart;
        i = fracEnd;
    }
    if (!anyDigit) return {};
    // The exponent is taken only when digits follow it: "2.5e+x" reads as "2.5", and "1e" as "1".
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        const std::size_t expEnd = skipDigits(text, j);
        if (expEnd > j) i = expEnd;
    }
    std::string ascii;
    // Every unit in [start, i) is a sign, digit, point or e, so narrowing each to char keeps its
    // value.
    for (std::size_t k = start; k < i; ++k)
        ascii.push_back(static_cast<char>(text[k]));
    return ascii;
}

std::u16string asciiToText(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// The sign-extended 16-bit character of a char: char -1 is U+FFFF.
char16_t charToUnit(std::int8_t c) {
    // Going through int16 sign-extends: char -1 becomes U+FFFF, while char 65 stays U+0041.
    return static_cast<char16_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(c)));
}

// Keeps only the low 8 bits as signed: 300 gives 44 and 255 gives -1.
std::int8_t lowByte(std::int32_t i) {
    return static_cast<std::int8_t>(i & 0xFF);
}

// On allocation failure the Value becomes int 0 and false is returned, as convertValue's contract
// states.
bool setText(MemoryPool& pool, Value& v, std::u16string_view text) {
    char16_t* block = duplicateText(pool, text);
    if (!block) {
        v = makeInt(0);
        return false;
    }
    v = makeStringOwning(block);
    return true;
}

bool toText(MemoryPool& pool, Value& v) {
    switch (v.tag) {
        case Tag::Char: {
            const char16_t unit[1] = {charToUnit(asChar(v))};
            return setText(pool, v, std::u16string_view(unit, 1));
        }
        case Tag::Float:
            return setText(pool, v, asciiToText(floatToText(asFloat(v))));
        default: {
            // The view intToText returns points into digits, so it is used before this block ends.
            IntTextBuffer digits{};
            return setText(pool, v, intToText(intOf(v), digits));
        }
    }
}

}  // namespace

std::u16string_view intToText(std::int32_t value, IntTextBuffer& buffer) {
    // Negating in unsigned arithmetic lets INT32_MIN work: -2147483648 gives magnitude
    // 2147483648u.
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    std::size_t first = buffer.size();
    // The do-while writes at least one digit, so 0 gives "0". The digits fill the buffer from its
    // end, and "-2147483648" needs 11 of its 12 units.
    do {
        buffer[--first] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) buffer[--first] = u'-';
    return {buffer.data() + first, buffer.size() - first};
}

std::int32_t textToInt(std::u16string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    std::int64_t magnitude = 0;
    // Capping at 2^31 keeps the product far from int64 overflow and still reaches INT32_MIN for
    // "-2147483648".
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && isDigit(text[i]); ++i)
        magnitude = std::min(kCap, magnitude * 10 + (text[i] - u'0'));
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        std::max<std::int64_t>(value, std::numeric_limits<std::int32_t>::min()),
        std::numeric_limits<std::int32_t>::max()));
}

float textToFloat(std::u16string_view text) {
    const std::string number = decimalNumberPrefix(text);
    if (number.empty()) return 0.0f;
    // The ASCII prefix is parsed in double precision by strtod and then narrowed to float.
    return static_cast<float>(std::strtod(number.c_str(), nullptr));
}

std::int32_t floatToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable as a float, and the largest float below it is 2147483520, so
    // every value that passes these tests fits when truncated.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t intOf(const Value& v) {
    switch (v.tag) {
        case Tag::Char:
            return asChar(v);
        case Tag::Float:
            return floatToInt(asFloat(v));
        case Tag::String:
            return textToInt(asText(v));
        default:
            return asInt(v);
    }
}

bool convertValue(MemoryPool& pool, Value& v, Tag to) {
    if (v.tag == to) return true;
    switch (to) {
        case Tag::Int: {
            const std::int32_t i = intOf(v);
            // The int is read before the release, since a string's number comes from text that the
            // release gives up.
            releaseValue(pool, v);
            v = makeInt(i);
            return true;
        }
        case Tag::Char: {
            std::int8_t c = 0;
            // Takes the low byte of the first UTF-16 unit, so "A" gives 65, U+0141 gives 0x41, and
            // an empty string gives 0.
            if (isString(v))
                c = lowByte(asText(v).empty() ? 0 : asText(v)[0]);
            else
                c = lowByte(intOf(v));
            releaseValue(pool, v);
            v = makeChar(c);
            return true;
        }
        case Tag::Float: {
            float f = 0.0f;
            if (isString(v))
                f = textToFloat(asText(v));
            else
                f = static_cast<float>(intOf(v));
            releaseValue(pool, v);
            v = makeFloat(f);
            return true;
        }
        case Tag::String:
            return toText(pool, v);
        default:
            return true;
    }
}

bool truthOf(MemoryPool& pool, Value& v) {
    bool truth = false;
    switch (v.tag) {
        case Tag::Int:
            truth = asInt(v) != 0;
            break;
        case Tag::Char:
            truth = asChar(v) != 0;
            break;
        case Tag::Float:
            // Comparing as double makes -0.0 false and NaN true, since NaN compares unequal to 0.
            truth = static_cast<double>(asFloat(v)) != 0.0;
            break;
        case Tag::String:
            truth = !asText(v).empty();
            break;
        case Tag::None:
            truth = false;
            break;
        default:
            truth = asInt(v) != 0;
            break;
    }
    // The release comes after the truth is read, because a string's truth depends on its text.
    releaseValue(pool, v);
    return truth;
}

}  // namespace zintra
