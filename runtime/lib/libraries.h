// The handler table of znrun: every built-in library bound into one table.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

HandlerTable makeHandlerTable();

}  // namespace zintra
