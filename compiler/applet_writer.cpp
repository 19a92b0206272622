// The applet writer.
#include "compiler/applet_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include "compiler/parser.h"
#include "platform/code_page.h"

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
        const GlobalRecord record{g.name, static_cast<std::int32_t>(g.type), g.size,
                                  static_cast<std::int32_t>(g.location)};
        encodeGlobalRecord(record,
                           std::span<std::uint8_t, kGlobalRecordSize>(p, kGlobalRecordSize));
        p += kGlobalRecordSize;
    }
    return out;
}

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
                           {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The applet goes to a temporary file beside its target and replaces it only once complete, so a
// full disk or a failed write never leaves a cut-off applet where a good one was.
bool writeAppletFile(const std::string& path, std::span<const std::uint8_t> applet) {
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < applet.size()) {
        const ssize_t n = ::write(fd, applet.data() + written, applet.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (!closed || written != applet.size() || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The name is cut at the first point of the file's own name. Cutting at the first point of the
// whole path, as the handheld did, turns "./hello.zn" into ".app" and "my.project/x.zn" into
// "my.app" outside the project folder: applets written where nobody looks, or over other files.
std::string appletPathFor(const std::string& sourcePath) {
    const std::size_t nameStart = sourcePath.find_last_of('/') + 1;  // npos + 1 is 0
    const std::size_t point = sourcePath.find('.', nameStart);
    if (point == std::string::npos) return sourcePath + ".app";
    return sourcePath.substr(0, point + 1) + "app";
}

}  // namespace zintra
