// The math, random and time built-ins: seventeen float functions, rand and random, and the six
// readers of the local date and time.
#pragma once

#include <cstdint>

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerMathBuiltins(HandlerTable& table);

// For tests only: restarts the random source from a fixed seed, so that a run of draws can be
// repeated. Nothing an applet does can reach it; every run otherwise starts from fresh entropy.
void seedRandomSourceForTesting(std::uint32_t seed);

}  // namespace zintra
