// Fuzz target, structure-aware: the first byte picks a compiled base applet, the rest replaces
// its code section. Header, float table, string table and globals stay well-formed, so the
// mutations are spent on the interpreter instead of on the loader's refusals. Each input runs
// translated into register operations and instruction by instruction, and the two must agree.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/applet_runner.h"
#include "tests/fuzz/base_applets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& bases = zintra::fuzz::baseApplets();
    if (size == 0) return 0;
    const auto& base = bases[data[0] % bases.size()];
    zintra::fuzz::runBothWaysAndCompare(zintra::fuzz::withCode(base, data + 1, size - 1));
    return 0;
}
