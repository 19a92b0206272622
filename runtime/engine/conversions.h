// Conversions between the four data types, the truth rule and the textual forms of numbers
// (the platform's _gcvt with 7 digits, _wtol and wcstod as the original read them).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/memory_pool.h"
#include "runtime/engine/value.h"

namespace zintra {

// _gcvt(value, 7): "2.5", "3.", "0.", "5.e-002", "1.234568e+007". At most 15 characters.
std::string floatToText(float value);
// The decimal text of an int ("-42"), written into the end of the caller's buffer.
using IntTextBuffer = std::array<char16_t, 12>;
std::u16string_view intToText(std::int32_t value, IntTextBuffer& buffer);
// _wtol: blanks, an optional sign, decimal digits up to the first non-digit; no digits give 0.
// Beyond the int range the value saturates.
std::int32_t textToInt(std::u16string_view text);
// wcstod then rounded to single precision; no number gives 0.0.
float textToFloat(std::u16string_view text);

// Truncation toward zero that saturates outside the int range; NaN gives 0.
std::int32_t floatToInt(float value);

// The number a Value stands for when it is read as int: tags 4..6 read as their payload.
std::int32_t intOf(const Value& v);

// Converts in place to one of the four data types; converting to the Value's own type does
// nothing. A string converted away is released. Tags 4..6 convert as the int of their payload.
// Returns false only when a new string cannot be allocated (the Value is then int 0).
bool convertValue(MemoryPool& pool, Value& v, Tag to);

// The truth rule (0 or 1); a string is released, the Value is left as the no-value.
bool truthOf(MemoryPool& pool, Value& v);

}  // namespace zintra
