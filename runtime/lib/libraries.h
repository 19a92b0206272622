// The handler table of znrun: the engine's own rows plus every library that needs no window.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

HandlerTable makeLibraryHandlerTable();

}  // namespace zintra
