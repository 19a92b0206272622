// What the engine tests share: a host that records what the engine asks of it, a machine
// running hand-assembled applets, and a readable description of a Value.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine/machine.h"
#include "tests/support/applet_assembler.h"

namespace zintra::test {

class RecordingHost : public EngineHost {
  public:
    void runtimeError(std::optional<std::string_view> message) override;
    void fatalAlert(std::string_view message) override;
    void debugOutput(std::string_view text) override;

    std::vector<std::string> errors;  // "<no message>" for the procedure without one
    std::vector<std::string> fatalAlerts;
    std::vector<std::string> debugLines;
};

// "int 5", "char -56", "float 4.5", "string \"abc\"", "null string", "none", "return 3".
std::string describe(const Value& v);

struct Harness {
    RecordingHost host;
    HandlerTable handlers = makeEngineHandlerTable();
    std::unique_ptr<Machine> machine;

    // Loads the applet's bytes into a fresh machine (no value pool limit unless given) and runs.
    RunOutcome run(const AppletAssembler& applet, std::size_t valuePoolLimit = 0);
    RunOutcome runBytes(const std::vector<std::uint8_t>& bytes, std::size_t valuePoolLimit = 0);
    std::string global(std::size_t cell) const;
    // The one runtime error raised, or "" when there was none (more than one fails the test).
    std::string error() const;
};

}  // namespace zintra::test
