// The handler table of the window runtime: the libraries that need no GUI toolkit
// (plain_libraries.h) and the ones that do, bound into one table.
#pragma once

#include "runtime/engine/builtin_call.h"

namespace zintra {

HandlerTable makeHandlerTable();

// Binds the libraries that need the toolkit: graphics, controls, the User menu, file pickers and
// recent documents. A built-in these bind is never bound in the plain table.
void registerWindowBuiltins(HandlerTable& table);

}  // namespace zintra
