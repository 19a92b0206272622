// Fuzz target: source text through the compiler (loader, lexer, parser, defines, includes),
// then the disassembler over the applet it makes, and over the input bytes taken as an applet.
//
// The input is split at each 0x1E byte: the first part is main.zn, the next ones inc1.zn,
// inc2.zn and inc3.zn, so that includes reach fuzzed text. Every file lives in a temporary
// folder that is both the current folder and the device root, where the compiler fixtures are
// also copied for `include "level1.zn"` and its like, beside a FIFO (fifo.zn) and a link to
// /dev/zero (zero.zn) that an include must refuse at once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "compiler/disassembler.h"

namespace {

constexpr char kSeparator = '\x1e';
constexpr int kIncludeFiles = 3;

std::filesystem::path g_folder;

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/zintra-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_folder = pattern;
    const auto fixtures = std::filesystem::path(ZINTRA_SOURCE_DIR) / "tests/fixtures/compiler";
    std::filesystem::copy(fixtures, g_folder, std::filesystem::copy_options::recursive);
    if (::mkfifo((g_folder / "fifo.zn").c_str(), 0600) != 0) std::abort();
    std::filesystem::create_symlink("/dev/zero", g_folder / "zero.zn");
    setenv("ZINTRA_ROOT", g_folder.c_str(), 1);
    std::filesystem::current_path(g_folder);
    // The folder goes when the fuzzer ends normally; a crash leaves it for a look.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* end = data + size;
    const std::uint8_t* part = data;
    for (int file = 0; file <= kIncludeFiles; ++file) {
        const std::uint8_t* stop = part;
        while (stop < end && *stop != kSeparator)
            ++stop;
        const std::string name = file == 0 ? "main.zn" : "inc" + std::to_string(file) + ".zn";
        writeFile(g_folder / name, part, static_cast<std::size_t>(stop - part));
        part = stop < end ? stop + 1 : end;
    }

    // Any bytes as an applet file: the listing must cost no more than the bytes themselves,
    // whatever sizes the header declares.
    std::string problem;
    const zintra::AppletImage raw = zintra::readAppletImage({data, size}, problem);
    if (problem.empty()) zintra::listApplet(raw);

    zintra::Compiler compiler;
    if (compiler.compile((g_folder / "main.zn").string()) != zintra::CompileStatus::Success)
        return 0;
    const auto applet = zintra::encodeApplet(compiler.tables(), zintra::SystemTime{});
    const zintra::AppletImage image = zintra::readAppletImage(applet, problem);
    // The compiler's own applet must read back; anything else is a fault of the writer.
    if (!problem.empty()) std::abort();
    zintra::listApplet(image);
    return 0;
}
