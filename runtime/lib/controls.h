// The GUI control built-ins: push buttons, check boxes, radio buttons, edit boxes and list boxes
// over the host window's client area.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerControlBuiltins(HandlerTable& table);

}  // namespace zintra
