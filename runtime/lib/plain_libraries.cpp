// Binds the libraries that need no GUI toolkit. Each library registers its handlers in one
// function; a handler is named after its built-in with "Handler" after it, or after what it
// does when several built-ins share it.
#include "runtime/lib/plain_libraries.h"

#include "runtime/lib/console.h"
#include "runtime/lib/events.h"
#include "runtime/lib/file_handles.h"
#include "runtime/lib/files.h"
#include "runtime/lib/math.h"
#include "runtime/lib/registry.h"
#include "runtime/lib/serial.h"
#include "runtime/lib/strings.h"
#include "runtime/lib/system.h"

namespace zintra {

HandlerTable makePlainHandlerTable() {
    HandlerTable table = makeEngineHandlerTable();
    registerConsoleBuiltins(table);
    registerEventBuiltins(table);
    registerFileBuiltins(table);
    registerFileHandleBuiltins(table);
    registerMathBuiltins(table);
    registerRegistryBuiltins(table);
    registerSerialBuiltins(table);
    registerStringBuiltins(table);
    registerSystemBuiltins(table);
    return table;
}

}  // namespace zintra
