// The contract between CallBI and the built-in handlers: one signature for every handler and
// one table of them, bound by catalogue row.
#pragma once

#include <array>
#include <initializer_list>
#include <tuple>

#include "core/builtin_catalogue.h"

namespace zintra {

class Machine;

// A handler pops its arguments from the machine (last argument first) with Machine::popInt,
// popChar, popFloat or popString, does its work and writes the result cell with one of the
// Machine::setResult... calls on every path.
using BuiltinHandler = void (*)(Machine&);

// One handler per catalogue row. A row left null raises the runtime error
// "Built-in 'NAME' is not available in this build" when an applet calls it.
using HandlerTable = std::array<BuiltinHandler, kBuiltinCount>;
static_assert(std::tuple_size_v<HandlerTable> == 167, "one handler slot per catalogue row");

struct HandlerBinding {
    int row;  // write builtinIndex("name"): a misspelt name then fails to compile
    BuiltinHandler handler;
};

// Each library ends with one registration function that calls this, for example
//   void registerStringBuiltins(HandlerTable& table) {
//       bindHandlers(table, {{builtinIndex("strlen"), &strlenHandler}, ...});
//   }
void bindHandlers(HandlerTable& table, std::initializer_list<HandlerBinding> bindings);

// A table with only the vacant row 161 bound (it leaves the no-value result).
HandlerTable makeEngineHandlerTable();

}  // namespace zintra
