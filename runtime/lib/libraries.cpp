// Adds the libraries that need the GUI toolkit to the plain ones. Every built-in bound here and
// not in the plain table makes a console run hand over to the window runtime.
#include "runtime/lib/libraries.h"

#include "runtime/lib/controls.h"
#include "runtime/lib/file_pickers.h"
#include "runtime/lib/graphics.h"
#include "runtime/lib/plain_libraries.h"
#include "runtime/lib/recent_documents.h"
#include "runtime/lib/user_menu.h"

namespace zintra {

HandlerTable makeHandlerTable() {
    HandlerTable table = makePlainHandlerTable();
    registerWindowBuiltins(table);
    return table;
}

void registerWindowBuiltins(HandlerTable& table) {
    registerControlBuiltins(table);
    registerFilePickerBuiltins(table);
    registerGraphicsBuiltins(table);
    registerRecentDocumentBuiltins(table);
    registerUserMenuBuiltins(table);
}

}  // namespace zintra
