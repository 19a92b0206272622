// Binding handlers to catalogue rows, and the engine's own handler for the vacant row.
#include "runtime/engine/builtin_call.h"

#include "runtime/engine/machine.h"

namespace zintra {

namespace {

void vacantHandler(Machine& machine) {
    machine.setResultNone();
}

}  // namespace

void bindHandlers(HandlerTable& table, std::initializer_list<HandlerBinding> bindings) {
    for (const HandlerBinding& b : bindings)
        table.at(static_cast<std::size_t>(b.row)) = b.handler;
}

HandlerTable makeEngineHandlerTable() {
    HandlerTable table{};
    bindHandlers(table, {{kVacantBuiltin, &vacantHandler}});
    return table;
}

}  // namespace zintra
