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
// none at all. `ops` is the plain decoded code.
//
// With the heights, the greatest height each function's code reaches (at its Link's address)
// and the code from address 0 reaches: the room its frame needs, which the interpreter makes
// sure of when the frame is made so that no register operation need check it. It counts the
// code a function's own walk reached first: code that two functions share (which no compiled
// applet has) counts for the first only, and leaves the code open.
//
// The code is closed when every path of every walk ends where the run ends or leaves the frame
// (Halt, Ret, an instruction that reports an error) with no conflict on the way: then, from
// address 0 on, the stack stands at the proven height at every address the run reaches until a
// Ret, whose return address and frame come from Values on the stack. So that a Ret may check
// where it lands, each address of a walked function also has the room its frame needs.
struct StackHeights {
    std::vector<std::int32_t> heights;      // by address; kUnknownHeight where not proved
    std::vector<std::int32_t> mostOfFrame;  // by a Link's address; kUnknownHeight elsewhere
    std::vector<std::int32_t> frameRoom;    // by address: its function's mostOfFrame
    std::int32_t mostAtStart = kUnknownHeight;
    bool closed = false;
};
StackHeights stackHeights(std::span<const DecodedOp> ops);

}  // namespace zintra
