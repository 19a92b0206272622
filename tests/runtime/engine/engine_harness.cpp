// The harness of the engine tests.
#include "tests/runtime/engine/engine_harness.h"

#include <gtest/gtest.h>

namespace zintra::test {

RunOutcome Harness::run(const AppletAssembler& applet, std::size_t valuePoolLimit) {
    return runBytes(applet.bytes(), valuePoolLimit);
}

RunOutcome Harness::runBytes(const std::vector<std::uint8_t>& bytes, std::size_t valuePoolLimit) {
    // Every run builds a new Machine, which replaces the previous one. Globals, stack and pool use
    // therefore never carry over from an earlier run of the same harness.
    machine = std::make_unique<Machine>(host, handlers, valuePoolLimit);
    machine->setTranslation(translated);
    const LoadResult loaded = machine->load(bytes);
    // A failed load is recorded as a test failure, but run() is still called, so the returned
    // outcome shows what the machine does with an unloaded applet.
    EXPECT_EQ(loaded, LoadResult::Loaded);
    return machine->run();
}

std::string Harness::global(std::size_t cell) const {
    return describe(machine->globals()[cell]);
}

std::string Harness::error() const {
    EXPECT_LE(host.errors.size(), 1u) << "more than one runtime error";
    return host.errors.empty() ? "" : host.errors.front();
}

}  // namespace zintra::test
