// The console, alert, prompt, title and window built-ins (rows 0 to 8, 23 to 26 and 36).
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerConsoleBuiltins(HandlerTable& table);

}  // namespace zintra
