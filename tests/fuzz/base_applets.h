// The compiled programs whose code the structure-aware target replaces: real headers, float
// tables, string tables and globals, so that mutated code meets well-formed data.
#pragma once

#include <cstdint>
#include <vector>

namespace zintra::fuzz {

// The examples and the fuzz seed programs, compiled in a fixed order (the order is part of the
// code target's input format).
const std::vector<std::vector<std::uint8_t>>& baseApplets();

// The base applet with its code section replaced and the header's code size set to match.
std::vector<std::uint8_t> withCode(const std::vector<std::uint8_t>& applet,
                                   const std::uint8_t* code, std::size_t size);

// The code section of a compiled applet.
std::vector<std::uint8_t> codeOf(const std::vector<std::uint8_t>& applet);

}  // namespace zintra::fuzz
