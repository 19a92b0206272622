// Which built-ins an applet's code could call, read before it runs: every built-in call names
// its catalogue row in its operand, so the whole set is known at load.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/engine/builtin_call.h"

namespace zintra {

// Whether the table has a handler for every row a CallBI could name when run from any byte
// address of the code. Jumps may land anywhere, so every address counts, not only those a walk
// from the start meets: an operand byte that happens to read as a CallBI only makes the answer
// more cautious. A CallBI whose operand runs past the end names no row.
bool servesEveryCall(const HandlerTable& table, std::span<const std::uint8_t> code);

}  // namespace zintra
