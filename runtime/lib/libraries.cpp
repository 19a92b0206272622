// Binds every window-free built-in library into one table; the host adds its own rows after.
#include "runtime/lib/libraries.h"

#include "runtime/lib/registry.h"

namespace zintra {

HandlerTable makeLibraryHandlerTable() {
    HandlerTable table = makeEngineHandlerTable();
    registerRegistryBuiltins(table);
    return table;
}

}  // namespace zintra
