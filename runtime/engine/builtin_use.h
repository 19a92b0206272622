// Which built-ins an applet's code could call, read before it runs: every built-in call names
// its catalogue row in its operand, so the whole set is known at load.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/engine/builtin_call.h"

namespace zintra {

// Whether the table has a handler for every row a CallBI the code can run names. The run starts
// at address 0 and goes on only at an instruction's next address, a jump's or call's target (its
// operand), or a return address, which only a Call makes (its next address): so a walk along
// those from address 0 meets every instruction that can run, including one inside another's
// operand that a jump lands in. An operand byte that merely reads as a CallBI counts for nothing,
// and a CallBI whose operand runs past the end names no row.
bool servesEveryCall(const HandlerTable& table, std::span<const std::uint8_t> code);

}  // namespace zintra
