// The math, random and time built-ins: seventeen float functions, rand and random, and the six
// readers of the local date and time.
#pragma once

#include <cstdint>

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerMathBuiltins(HandlerTable& table);

}  // namespace zintra
