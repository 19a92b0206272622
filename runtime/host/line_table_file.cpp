// Loading the line table beside an applet.
#include "runtime/host/line_table_file.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace zintra {
namespace {

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nothing, and so does a read error.
    if (!in) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return bytes;
}

}  // namespace

std::optional<LineTable> loadLineTableFor(const std::string& appletPath, std::string& note) {
    const std::string tablePath = lineTablePathFor(appletPath);
    const std::optional<std::string> text = readWholeFile(tablePath);
    // A missing table gives nothing without a note.
    if (!text) return {};
    std::optional<LineTable> table = decodeLineTable(*text);
    if (!table) {
        note = "line table " + tablePath + " is damaged: ignored";
        return {};
    }
    // The table is checked before the applet is read. An unreadable applet gives nothing without a
    // note.
    const std::optional<std::string> applet = readWholeFile(appletPath);
    if (!applet) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(applet->data());
    // The FNV-1a 64 hash of the applet's bytes must equal the hash the table stores, or the table
    // is set aside with a note.
    if (fnv1a64({bytes, applet->size()}) != table->appletHash) {
        note = "line table " + tablePath + " belongs to another build of the applet: ignored";
        return {};
    }
    return table;
}

}  // namespace zintra
