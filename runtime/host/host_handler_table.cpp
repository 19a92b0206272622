// The libraries' rows, then the host's.
#include "runtime/host/host_handler_table.h"

#include "runtime/host/console_builtins.h"
#include "runtime/host/event_builtins.h"
#include "runtime/lib/file_pickers.h"
#include "runtime/lib/libraries.h"

namespace zintra {

// The plain library rows come first, then the console, event and file-picker rows are added onto
// the same table.
HandlerTable makeRuntimeHandlerTable() {
    HandlerTable table = makeLibraryHandlerTable();
    registerConsoleBuiltins(table);
    registerEventBuiltins(table);
    registerFilePickerBuiltins(table);
    return table;
}

}  // namespace zintra
