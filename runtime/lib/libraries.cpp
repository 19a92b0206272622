// Binds every built-in library into one table. Each library registers its handlers in one
// function; a handler is named after its built-in with "Handler" after it, or after what it
// does when several built-ins share it.
#include "runtime/lib/libraries.h"

#include "runtime/lib/console.h"
#include "runtime/lib/controls.h"
#include "runtime/lib/events.h"
#include "runtime/lib/file_handles.h"
#include "runtime/lib/file_pickers.h"
#include "runtime/lib/files.h"
#include "runtime/lib/graphics.h"
#include "runtime/lib/math.h"
#include "runtime/lib/registry.h"
#include "runtime/lib/serial.h"
#include "runtime/lib/strings.h"
#include "runtime/lib/system.h"
#include "runtime/lib/user_menu.h"

namespace zintra {

HandlerTable makeHandlerTable() {
    HandlerTable table = makeEngineHandlerTable();
    registerConsoleBuiltins(table);
    registerControlBuiltins(table);
    registerEventBuiltins(table);
    registerFileBuiltins(table);
    registerFileHandleBuiltins(table);
    registerFilePickerBuiltins(table);
    registerGraphicsBuiltins(table);
    registerMathBuiltins(table);
    registerRegistryBuiltins(table);
    registerSerialBuiltins(table);
    registerStringBuiltins(table);
    registerSystemBuiltins(table);
    registerUserMenuBuiltins(table);
    return table;
}

}  // namespace zintra
