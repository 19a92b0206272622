// The file handle built-ins (fileopen ... filemodeget) and the runtime's table of open files.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

// Flushes and closes every file the applet left open and empties the table, so that the next
// fileopen gets number 0 again. The host calls it at exit, after the applet thread has ended:
// like the built-ins, it must not run while another thread uses the table.
void closeAllFiles();

void registerFileHandleBuiltins(HandlerTable& table);

}  // namespace zintra
