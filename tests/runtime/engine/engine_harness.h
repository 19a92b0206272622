// What the engine tests share: a machine running hand-assembled applets with the recording host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine/machine.h"
#include "tests/support/applet_assembler.h"
#include "tests/support/recording_host.h"

namespace zintra::test {

struct Harness {
    RecordingHost host;
    HandlerTable handlers = makeEngineHandlerTable();
    std::unique_ptr<Machine> machine;
    bool translated = true;  // false runs every instruction alone

    // Loads the applet's bytes into a fresh machine (no value pool limit unless given) and runs.
    RunOutcome run(const AppletAssembler& applet, std::size_t valuePoolLimit = 0);
    RunOutcome runBytes(const std::vector<std::uint8_t>& bytes, std::size_t valuePoolLimit = 0);
    std::string global(std::size_t cell) const;
    // The one runtime error raised, or "" when there was none (more than one fails the test).
    std::string error() const;
};

}  // namespace zintra::test
