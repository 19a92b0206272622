// Binds every window-free built-in library into one table; the host adds its own rows after.
#include "runtime/lib/libraries.h"

#include "runtime/lib/file_handles.h"
#include "runtime/lib/files.h"
#include "runtime/lib/math.h"
#include "runtime/lib/registry.h"
#include "runtime/lib/strings.h"

namespace zintra {

HandlerTable makeLibraryHandlerTable() {
    HandlerTable table = makeEngineHandlerTable();
    registerFileBuiltins(table);
    registerFileHandleBuiltins(table);
    registerMathBuiltins(table);
    registerRegistryBuiltins(table);
    registerStringBuiltins(table);
    return table;
}

}  // namespace zintra
