// Compiles the base applets of the structure-aware target once per process.
#include "tests/fuzz/base_applets.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "core/applet_format.h"

namespace zintra::fuzz {
namespace {

// A code input's first byte selects its base as the byte modulo this array's size (six here).
// Inserting, removing or reordering entries therefore remaps every saved code-corpus input and the
// code/baseN seeds.
constexpr std::array kBaseSources = {
    "examples/hello.zn",          "examples/primes.zn",         "examples/recursion.zn",
    "tests/fuzz/seeds/values.zn", "tests/fuzz/seeds/arrays.zn", "tests/fuzz/seeds/builtins.zn",
};

// The code size is a little-endian 32-bit word here, and the code section starts right after the
// kHeaderSize-byte header; withCode and codeOf both depend on that layout.
constexpr std::size_t kCodeSizeOffset = 20;  // magic (4) and build time (16) come first

std::vector<std::uint8_t> compileBase(const char* relativePath) {
    Compiler compiler;
    const std::string path = std::string(ZINTRA_SOURCE_DIR) + "/" + relativePath;
    // A base that does not compile would silently waste every input that picks it.
    if (compiler.compile(path) != CompileStatus::Success) {
        std::fprintf(stderr, "%s: %s%s\n", path.c_str(), compiler.errorText().c_str(),
                     compiler.loadMessage().c_str());
        std::abort();
    }
    // The build time comes from a default-constructed SystemTime rather than from a clock reading.
    return encodeApplet(compiler.tables(), SystemTime{});
}

}  // namespace

const std::vector<std::vector<std::uint8_t>>& baseApplets() {
    // The static local is built once, on the first call, and thread-safely. If any base fails to
    // compile, the process aborts at that point, before a single input has run.
    static const std::vector<std::vector<std::uint8_t>> applets = [] {
        std::vector<std::vector<std::uint8_t>> compiled;
        for (const char* source : kBaseSources)
            compiled.push_back(compileBase(source));
        return compiled;
    }();
    return applets;
}

std::vector<std::uint8_t> withCode(const std::vector<std::uint8_t>& applet,
                                   const std::uint8_t* code, std::size_t size) {
    // For example, with an old code size of 100, the result is the header with the new size
    // written in, then the given code, then every byte from kHeaderSize+100 to the end: the float
    // table, strings and globals, unchanged.
    const std::uint32_t oldSize = readU32LE(applet.data() + kCodeSizeOffset);
    std::vector<std::uint8_t> result(applet.begin(), applet.begin() + kHeaderSize);
    writeU32LE(result.data() + kCodeSizeOffset, static_cast<std::uint32_t>(size));
    result.insert(result.end(), code, code + size);
    result.insert(result.end(), applet.begin() + kHeaderSize + oldSize, applet.end());
    return result;
}

// codeOf is the inverse of withCode, so withCode(a, codeOf(a)) reproduces a byte for byte.
std::vector<std::uint8_t> codeOf(const std::vector<std::uint8_t>& applet) {
    const std::uint32_t size = readU32LE(applet.data() + kCodeSizeOffset);
    return {applet.begin() + kHeaderSize, applet.begin() + kHeaderSize + size};
}

}  // namespace zintra::fuzz
