// The four type codes shared by the catalogue, the global records, the conversion opcodes and
// the runtime's Value tags.
#pragma once

#include <cstdint>

namespace zintra {

enum class ValueType : std::int32_t { Int = 0, Char = 1, Float = 2, String = 3 };

inline constexpr int kValueTypeCount = 4;

inline constexpr bool isValueType(std::int32_t code) {
    return code >= 0 && code < kValueTypeCount;
}

}  // namespace zintra
