// The graphics built-ins: the drawing state (pen, brush, colours, font), the figures drawn on the
// window surface and the off-screen picture, bitmap files, pixels read back and keep-screen.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerGraphicsBuiltins(HandlerTable& table);

}  // namespace zintra
