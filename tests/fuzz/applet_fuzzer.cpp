// Fuzz target: any bytes as an applet file, through the loader and the interpreter.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/applet_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zintra::fuzz::loadAndRun({data, size});
    return 0;
}
