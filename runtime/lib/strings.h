// The string built-ins: measuring, cutting, searching, comparing and changing text, and the
// character classes of single chars.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerStringBuiltins(HandlerTable& table);

}  // namespace zintra
