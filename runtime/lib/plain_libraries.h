// The built-in libraries that need no GUI toolkit, bound into one table: strings, math, files,
// file handles, the registry, the serial port, system and sound, the console and events. A
// console run whose applet calls nothing else runs on this table alone and never loads the
// toolkit; every built-in left out of it is one that needs the window (libraries.h).
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

HandlerTable makePlainHandlerTable();

}  // namespace zintra
