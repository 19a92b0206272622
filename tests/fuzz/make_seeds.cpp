// Writes the seed corpora of the three fuzz targets into the folder given as the one argument:
// applet/ (whole compiled applets), code/ (base number and code section) and source/ (the
// example, fixture and seed sources as they are on disk).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/applet_writer.h"
#include "compiler/compiler.h"
#include "tests/fuzz/base_applets.h"

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> sourcesIn(const fs::path& folder) {
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".zn") sources.push_back(entry.path());
    return sources;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path top = ZINTRA_SOURCE_DIR;
    for (const char* target : {"applet", "code", "source"})
        fs::create_directories(out / target);

    int count = 0;
    for (const char* folder : {"examples", "tests/fuzz/seeds", "tests/fixtures/compiler"}) {
        for (const fs::path& source : sourcesIn(top / folder)) {
            const std::string name = std::to_string(count++) + "-" + source.filename().string();
            fs::copy_file(source, out / "source" / name, fs::copy_options::overwrite_existing);
            // The fixtures include one another by relative path, so compile from their folder.
            const fs::path before = fs::current_path();
            fs::current_path(source.parent_path());
            zintra::Compiler compiler;
            if (compiler.compile(source.string()) == zintra::CompileStatus::Success)
                writeBytes(out / "applet" / (name + ".app"),
                           zintra::encodeApplet(compiler.tables(), zintra::SystemTime{}));
            fs::current_path(before);
        }
    }

    // A bare applet header declaring every section at its largest: the disassembler must list it
    // at the cost of its 41 bytes.
    std::vector<std::uint8_t> header(zintra::kHeaderSize, 0);
    zintra::writeU32LE(&header[0], static_cast<std::uint32_t>(zintra::kAppletMagic));
    for (std::size_t at : {20, 24, 28, 32})
        zintra::writeU32LE(&header[at], zintra::kMaxSectionBytes);
    header.push_back(0x2C);
    writeBytes(out / "source" / "huge-sections-header", header);

    const auto& bases = zintra::fuzz::baseApplets();
    for (std::size_t i = 0; i < bases.size(); ++i) {
        std::vector<std::uint8_t> input{static_cast<std::uint8_t>(i)};
        const std::vector<std::uint8_t> code = zintra::fuzz::codeOf(bases[i]);
        input.insert(input.end(), code.begin(), code.end());
        writeBytes(out / "code" / ("base" + std::to_string(i)), input);
    }
    return 0;
}
