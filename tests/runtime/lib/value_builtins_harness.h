// What the string and math built-in tests share: one call of a built-in made as a compiled
// applet makes it (constants pushed in call order, CallBI, the result stored in a global), run
// on a real machine with every window-free library bound.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/engine/machine.h"
#include "tests/support/applet_assembler.h"
#include "tests/support/recording_host.h"

namespace zintra::test {

// The no-value result, and the null string, which no literal can make.
struct NoValue {
    bool operator==(const NoValue&) const = default;
};
struct NullString {
    bool operator==(const NullString&) const = default;
};

// An argument as the compiled call pushes it, or a result as the built-in left it. The C++
// type is the Value's tag: int32_t int, int8_t char, float, u16string string.
using Datum = std::variant<std::int32_t, std::int8_t, float, std::u16string, NoValue, NullString>;

void PrintTo(const Datum& datum, std::ostream* out);

struct CallOutcome {
    std::vector<Datum> results;         // one per call, in order
    bool argumentsTakenExactly = true;  // each call popped its arguments and nothing else
    RunOutcome run = RunOutcome::NotLoaded;
    std::vector<std::string> messages;  // what the engine asked the host to show
};

// Calls the named built-in `times` times in one applet, each time with the same arguments.
CallOutcome callBuiltin(std::string_view name, const std::vector<Datum>& arguments, int times = 1);

// The one result of a call that must run cleanly: no message, a normal end, arguments taken.
Datum resultOf(std::string_view name, const std::vector<Datum>& arguments);

// Pushes a constant as CInt, CChar, CFloat or CString does.
void pushConstant(AppletAssembler& applet, const Datum& datum);

// The row of a built-in, for tests that assemble their own applets.
int builtinRow(std::string_view name);

// Runs a hand-assembled applet on a machine with the library table; the machine is kept so that
// its globals can be read afterwards.
struct LibraryRun {
    RecordingHost host;
    HandlerTable handlers;
    std::optional<Machine> machine;

    LibraryRun();
    // translated false runs every instruction alone, as the oracle of the register operations.
    RunOutcome run(const AppletAssembler& applet, std::size_t valuePoolLimit = 0,
                   bool translated = true);
    Datum global(std::size_t cell);
};

Datum datumOf(const Value& v);

}  // namespace zintra::test
