// The stack height above the frame pointer at every address where the code proves it, so that a
// register operation can name a temporary as a slot of the frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/engine/decoded_code.h"

namespace zintra {

inline constexpr std::int32_t kUnknownHeight = -1;

// Heights are followed from address 0 (an empty stack, frame pointer 0) and from every Call
// target that holds Link n (n arguments, the return address and the frame link). A Call adds the
// callee's result and takes its n arguments, a CallBI takes its catalogue row's arguments. Code
// reached with two heights, or past an instruction whose effect depends on a run-time value (a
// constant after Array, a Call to no Link), has no height; a function with such a conflict has
// none at all. The heights are a proof only for code that behaves as a compiler writes it: the
// interpreter checks the real height before each register operation, so a wrong one costs speed,
// never correctness. `ops` is the plain decoded code.
//
// With the heights, the greatest height each function's code reaches (at its Link's address)
// and the code from address 0 reaches: the room its frame needs, which the interpreter makes
// sure of when the frame is made so that most register operations need not check it. It counts
// the code a function's own walk reached first: code that two functions share (which no compiled
// applet has) counts for the first only.
struct StackHeights {
    std::vector<std::int32_t> heights;      // by address; kUnknownHeight where not proved
    std::vector<std::int32_t> mostOfFrame;  // by a Link's address; kUnknownHeight elsewhere
    std::int32_t mostAtStart = kUnknownHeight;
};
StackHeights stackHeights(std::span<const DecodedOp> ops);

}  // namespace zintra
