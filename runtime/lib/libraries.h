// The handler table of the window runtime: the libraries that need no GUI toolkit
// (plain_libraries.h) and the ones that do, bound into one table.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

HandlerTable makeHandlerTable();

}  // namespace zintra
