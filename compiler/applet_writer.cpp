// The applet writer.
#include "compiler/applet_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "compiler/parser.h"
#include "platform/code_page.h"
#include "platform/regular_file.h"

namespace zintra {

std::vector<std::uint8_t> encodeApplet(const CompileTables& tables, const SystemTime& buildTime) {
    const std::span<const std::uint8_t> code = tables.code.bytes();
    const std::vector<std::uint32_t>& floats = tables.constants.floatBits();
    const std::vector<char16_t>& strings = tables.constants.strings();
    const std::vector<VariableSymbol>& globals = tables.symbols.globals();

    AppletHeader header;
    header.buildTime = buildTime;
    header.codeSize = static_cast<std::uint32_t>(code.size());
    header.floatTableSize = static_cast<std::uint32_t>(4 * floats.size());
    header.globalRecordSize = static_cast<std::uint32_t>(kGlobalRecordSize * globals.size());
    header.stringTableSize = static_cast<std::uint32_t>(2 * strings.size());
    header.globalCellCount = static_cast<std::uint32_t>(tables.symbols.globalCellTotal());

    std::vector<std::uint8_t> out(kHeaderSize + header.codeSize + header.floatTableSize +
                                  header.stringTableSize + header.globalRecordSize);
    std::uint8_t* p = out.data();
    encodeHeader(header, std::span<std::uint8_t, kHeaderSize>(p, kHeaderSize));
    p += kHeaderSize;
    p = std::copy(code.begin(), code.end(), p);
    for (std::uint32_t bits : floats) {
        writeU32LE(p, bits);
        p += 4;
    }
    for (char16_t c : strings) {
        writeU16LE(p, c);
        p += 2;
    }
    for (const VariableSymbol& g : globals) {
        const GlobalRecord record{std::u16string(g.name), static_cast<std::int32_t>(g.type), g.size,
                                  static_cast<std::int32_t>(g.location)};
        encodeGlobalRecord(record,
                           std::span<std::uint8_t, kGlobalRecordSize>(p, kGlobalRecordSize));
        p += kGlobalRecordSize;
    }
    return out;
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A fresh file beside the target with a name nobody can guess in advance. O_EXCL and O_NOFOLLOW
// make sure it is a new file of ours and never one that a link points at. The mode lets the
// umask decide, as for any file a program creates.
int createTemporary(const std::string& path, std::string& temporary) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                      static_cast<unsigned long long>(random()));
        temporary = path + suffix;
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// What stands at the target now: nothing, or a regular file that is not the source.
AppletWrite targetProblem(const std::string& path, const std::string& sourcePath) {
    struct stat target {};
    if (::lstat(path.c_str(), &target) != 0) return AppletWrite::Written;
    if (!S_ISREG(target.st_mode)) return AppletWrite::NotRegularFile;
    struct stat source {};
    if (!sourcePath.empty() && ::stat(sourcePath.c_str(), &source) == 0 && sameFile(source, target))
        return AppletWrite::SourceFile;
    return AppletWrite::Written;
}

}  // namespace

// The applet goes to a temporary file beside its target and replaces it only once complete and
// on the disk, so a full disk or a failed write never leaves a cut-off applet where a good one
// was.
AppletWrite writeAppletFile(const std::string& path, std::span<const std::uint8_t> applet,
                            const std::string& sourcePath) {
    if (const AppletWrite problem = targetProblem(path, sourcePath);
        problem != AppletWrite::Written)
        return problem;
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) return AppletWrite::Failed;
    bool written = writeAll(fd, applet) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    // The target is looked at again just before it is replaced, so that the window in which a
    // link or a device put there could be renamed over is as short as it can be.
    AppletWrite result = written ? targetProblem(path, sourcePath) : AppletWrite::Failed;
    if (result == AppletWrite::Written && ::rename(temporary.c_str(), path.c_str()) != 0)
        result = AppletWrite::Failed;
    if (result != AppletWrite::Written) ::unlink(temporary.c_str());
    return result;
}

// The name is cut at the first point of the file's own name. Cutting at the first point of the
// whole path, as the handheld did, turns "./hello.zn" into ".app" and "my.project/x.zn" into
// "my.app" outside the project folder: applets written where nobody looks, or over other files.
LineTable lineTableFor(const CompileTables& tables, std::span<const std::uint8_t> applet) {
    LineTable table = tables.lines;
    table.appletHash = fnv1a64(applet);
    for (const VariableSymbol& g : tables.symbols.globals())
        table.globals.push_back({utf16ToUtf8(g.name), g.location, g.size});
    return table;
}

bool writeLineTableFile(const std::string& appletPath, const LineTable& table) {
    const std::string text = encodeLineTable(table);
    return writeAppletFile(lineTablePathFor(appletPath),
                           {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) ==
           AppletWrite::Written;
}

std::string appletPathFor(const std::string& sourcePath) {
    const std::size_t nameStart = sourcePath.find_last_of('/') + 1;  // npos + 1 is 0
    const std::size_t point = sourcePath.find('.', nameStart);
    if (point == std::string::npos) return sourcePath + ".app";
    return sourcePath.substr(0, point + 1) + "app";
}

}  // namespace zintra
