// The file handle built-ins (fileopen ... filemodeget) and the runtime's table of open files.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

void registerFileHandleBuiltins(HandlerTable& table);

}  // namespace zintra
