// znrun's handler table: the window-free libraries and the host's own rows.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

HandlerTable makeRuntimeHandlerTable();

}  // namespace zintra
