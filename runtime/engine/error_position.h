// Where an error happened, in words, from the line table: the function and line of the failing
// instruction and the calls that led there, read from the frames on the operand stack.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/line_table.h"
#include "runtime/engine/value.h"

namespace zintra {

// "in F at FILE:LINE", then one "called from G at FILE:LINE" a caller, innermost first; a run
// of identical lines (a recursion) is one line with its count. resumeAddress is the address
// the interpreter would have run next, just past the failing instruction; fp the frame pointer.
std::string describeErrorPosition(const LineTable& table, std::span<const Value> stack,
                                  std::uint32_t resumeAddress, std::int32_t fp);

// "in F at FILE:LINE" for one code address, or "at code address N" outside any function.
std::string describeAddress(const LineTable& table, std::uint32_t address);

}  // namespace zintra
