// Fuzz target: any bytes as an applet file, through the loader and the interpreter.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/applet_format.h"
#include "tests/fuzz/applet_runner.h"

namespace {

// A header may ask for sections far larger than the input: the loader zero-fills what the bytes
// do not cover, up to its own bounds (64 MiB a section, 4 Mi global cells). The interpreter keeps
// a decoded entry of tens of bytes for every code byte, and building it under the sanitizers costs
// about 0.35 ms a KiB: a 260-byte input claiming 48 MiB of code took 1.5 GiB and over ten seconds
// (a timeout finding), and 4 Mi cells or 64 MiB of global records a few hundred milliseconds. A
// grown corpus full of such inputs ran at 3 inputs a second next to libFuzzer's memory limit.
// Past the input's own bytes a section holds only zeros (CInt 0 over and over, empty strings, int
// records), so caps well above the 4 KiB inputs libFuzzer makes lose nothing the bytes reach.
constexpr std::uint32_t kFuzzCodeBytes = 16u * 1024;
constexpr std::uint32_t kFuzzSectionBytes = 256u * 1024;
constexpr std::uint32_t kFuzzGlobalCells = 64u * 1024;

// True for a header the loader would accept but that asks for more than this target allows. A
// header beyond the loader's bounds is not one: its refusal is what such an input tests.
bool asksTooMuch(std::span<const std::uint8_t> data) {
    if (data.size() < zintra::kHeaderSize) return false;
    const zintra::AppletHeader header = zintra::decodeHeader(data.first<zintra::kHeaderSize>());
    if (header.magic != zintra::kAppletMagic || !zintra::headerBoundsProblem(header).empty())
        return false;
    return header.codeSize > kFuzzCodeBytes || header.floatTableSize > kFuzzSectionBytes ||
           header.globalRecordSize > kFuzzSectionBytes ||
           header.stringTableSize > kFuzzSectionBytes || header.globalCellCount > kFuzzGlobalCells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> applet(data, size);
    // -1 keeps the input out of the corpus, so that mutations are not spent on its descendants.
    if (asksTooMuch(applet)) return -1;
    zintra::fuzz::loadAndRun(applet);
    return 0;
}
