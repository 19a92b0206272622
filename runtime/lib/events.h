// The event, timer and screen-size built-ins (rows 9 to 22, 29 and 30).
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerEventBuiltins(HandlerTable& table);

}  // namespace zintra
