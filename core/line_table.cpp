// The line table.
#include "core/line_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zintra {
namespace {

// Every encoded table starts with this line; decodeLineTable rejects text that lacks it and the
// newline after it.
constexpr std::string_view kFirstLine = "zintra-lines 1";

// Reads the next space-separated number from text, or fails.
template <typename Number>
bool takeNumber(std::string_view& text, Number& out, int base = 10) {
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, out, base);
    // The number must end at a space or at the end of the text, so "12x" fails instead of reading
    // 12. Empty text fails too, because from_chars finds no digits.
    if (error != std::errc{} || (next != end && *next != ' ')) return false;
    // This consumes the number and at most one separator. Example: "12 3 main" yields 12 and
    // leaves "3 main".
    text.remove_prefix(static_cast<std::size_t>(next - text.data()));
    if (!text.empty()) text.remove_prefix(1);
    return true;
}

// One record: "KIND NUMBERS... [NAME]", the name the rest of the line (paths hold spaces).
bool decodeRecord(std::string_view record, LineTable& table) {
    const std::size_t space = record.find(' ');
    const std::string_view kind = record.substr(0, space);
    // With no space, the whole record is the kind and rest is empty.
    std::string_view rest = space == std::string_view::npos ? "" : record.substr(space + 1);
    // The hash is hex, as encodeLineTable writes it, and nothing may follow it.
    if (kind == "applet") return takeNumber(rest, table.appletHash, 16) && rest.empty();
    if (kind == "file") {
        // The rest of the line is taken verbatim, so a path may hold spaces. A file's index is its
        // order among the file records.
        table.files.emplace_back(rest);
        return true;
    }
    if (kind == "global" || kind == "local") {
        LineTable::Variable v;
        if (!takeNumber(rest, v.location) || !takeNumber(rest, v.size)) return false;
        v.name = rest;
        if (kind == "global") {
            table.globals.push_back(std::move(v));
            return true;
        }
        // A local attaches to the latest function record, so a local before any function fails the
        // decode.
        if (table.functions.empty()) return false;
        table.functions.back().locals.push_back(std::move(v));
        return true;
    }
    if (kind == "function") {
        LineTable::Function f;
        if (!takeNumber(rest, f.start) || !takeNumber(rest, f.end)) return false;
        f.name = rest;
        // Starts must not decrease, because functionAt's binary search relies on that order.
        if (!table.functions.empty() && table.functions.back().start > f.start) return false;
        table.functions.push_back(std::move(f));
        return true;
    }
    if (kind == "line") {
        LineTable::Line l;
        if (!takeNumber(rest, l.address) || !takeNumber(rest, l.file) ||
            !takeNumber(rest, l.line) || !rest.empty())
            return false;
        // A line must name a file that was already read, and addresses must not decrease, because
        // lineAt searches the lines by address.
        if (l.file >= table.files.size()) return false;
        if (!table.lines.empty() && table.lines.back().address > l.address) return false;
        table.lines.push_back(l);
        return true;
    }
    // An unknown kind makes the whole table fail.
    return false;
}

}  // namespace

void LineTable::markLine(std::uint32_t address, std::string_view file, std::int32_t line) {
    // A linear search; a new file is appended, so an index once given stays valid.
    auto known = std::find(files.begin(), files.end(), file);
    if (known == files.end()) known = files.insert(files.end(), std::string(file));
    const auto index = static_cast<std::uint32_t>(known - files.begin());
    // After a same-address mark is popped, the repeat check compares against the mark before it.
    // Example: marks (10,a,1), (20,a,2) and (20,a,1) leave only (10,a,1).
    if (!lines.empty() && lines.back().address == address) lines.pop_back();
    if (!lines.empty() && lines.back().file == index && lines.back().line == line) return;
    lines.push_back({address, index, line});
}

const LineTable::Function* LineTable::functionAt(std::uint32_t address) const {
    // upper_bound finds the first function that starts after address; the one before it holds
    // address only if address is below its end. Example: with [100,150) and [200,260), address 170
    // gives null.
    auto after = std::upper_bound(functions.begin(), functions.end(), address,
                                  [](std::uint32_t a, const Function& f) { return a < f.start; });
    if (after == functions.begin()) return nullptr;
    const Function& f = *std::prev(after);
    return address < f.end ? &f : nullptr;
}

const LineTable::Line* LineTable::lineAt(std::uint32_t address) const {
    auto after = std::upper_bound(lines.begin(), lines.end(), address,
                                  [](std::uint32_t a, const Line& l) { return a < l.address; });
    // The line is the last mark at or before address. Marks have no end, so any later address maps
    // to the final one.
    return after == lines.begin() ? nullptr : &*std::prev(after);
}

const LineTable::Variable* LineTable::globalHolding(std::int64_t cell) const {
    for (const Variable& g : globals) {
        // A scalar of size 0 still covers one cell. Example: location 8 and size 4 cover cells 8
        // to 11.
        const std::int64_t cells = g.size > 0 ? g.size : 1;
        if (cell >= g.location && cell < g.location + cells) return &g;
    }
    return nullptr;
}

const LineTable::Variable* LineTable::localAt(const Function& function, std::int64_t slot) {
    // This matches only the slot where a variable starts, never a slot inside an array.
    for (const Variable& v : function.locals)
        if (v.location == slot) return &v;
    return nullptr;
}

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
    // This is the standard 64-bit FNV offset basis. XOR before multiplying is what makes the hash
    // FNV-1a.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string encodeLineTable(const LineTable& table) {
    std::string out(kFirstLine);
    out += '\n';
    char hash[17];
    // Sixteen zero-padded hex digits plus the terminator fill the 17-byte buffer exactly.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(table.appletHash));
    out += "applet " + std::string(hash) + '\n';
    for (const std::string& file : table.files)
        out += "file " + file + '\n';
    for (const LineTable::Variable& g : table.globals)
        out += "global " + std::to_string(g.location) + ' ' + std::to_string(g.size) + ' ' +
               g.name + '\n';
    // Each function's locals follow its own record directly, which is how decodeRecord attaches
    // them to the right function.
    for (const LineTable::Function& f : table.functions) {
        out += "function " + std::to_string(f.start) + ' ' + std::to_string(f.end) + ' ' + f.name +
               '\n';
        for (const LineTable::Variable& v : f.locals)
            out += "local " + std::to_string(v.location) + ' ' + std::to_string(v.size) + ' ' +
                   v.name + '\n';
    }
    // Lines come after the files, so each file index they hold is already defined when the text is
    // read back.
    for (const LineTable::Line& l : table.lines)
        out += "line " + std::to_string(l.address) + ' ' + std::to_string(l.file) + ' ' +
               std::to_string(l.line) + '\n';
    return out;
}

std::optional<LineTable> decodeLineTable(std::string_view text) {
    if (!text.starts_with(kFirstLine) || text.substr(kFirstLine.size(), 1) != "\n") return {};
    text.remove_prefix(kFirstLine.size() + 1);
    LineTable table;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        // A final record without its newline counts as cut off, and the whole table is rejected.
        if (newline == std::string_view::npos) return {};  // cut off
        if (!decodeRecord(text.substr(0, newline), table)) return {};
        text.remove_prefix(newline + 1);
    }
    return table;
}

std::string lineTablePathFor(const std::string& appletPath) {
    // Example: "game.app" gives "game.app.lines".
    return appletPath + ".lines";
}

}  // namespace zintra
