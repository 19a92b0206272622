// The line table written beside an applet: which source file, line and function each code
// address comes from, and the sizes of the variables, so that the runtime can say where an
// error happened and stop an index outside its array. The applet itself never holds it; the
// table names the applet it belongs to by a hash of the applet's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zintra {

struct LineTable {
    struct Variable {
        std::string name;
        std::int64_t location = 0;  // first global cell, or frame slot of a local
        std::int32_t size = 0;      // elements of an array, 0 for a scalar
    };
    struct Function {
        std::string name;
        std::uint32_t start = 0;       // the address of its Link
        std::uint32_t end = 0;         // one past its Ret
        std::vector<Variable> locals;  // parameters first, then the locals
    };
    struct Line {
        std::uint32_t address = 0;  // the first address of the line's code
        std::uint32_t file = 0;     // index into files
        std::int32_t line = 0;
    };

    std::uint64_t appletHash = 0;
    std::vector<std::string> files;
    std::vector<Variable> globals;
    std::vector<Function> functions;  // in address order
    std::vector<Line> lines;          // in address order

    // Code from address on belongs to that file and line (until the next mark). A mark at the
    // address of the previous one replaces it; one that repeats the previous line is dropped.
    void markLine(std::uint32_t address, std::string_view file, std::int32_t line);

    const Function* functionAt(std::uint32_t address) const;
    const Line* lineAt(std::uint32_t address) const;
    // The global whose cells include this one.
    const Variable* globalHolding(std::int64_t cell) const;
    // The function's local or parameter starting at that frame slot.
    static const Variable* localAt(const Function& function, std::int64_t slot);
};

// FNV-1a, 64 bits: the applet's fingerprint in its line table.
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes);

// A text file, one record a line (see the user's guide on diagnostics).
std::string encodeLineTable(const LineTable& table);
// Nothing for text that is not a line table of this version, or is damaged.
std::optional<LineTable> decodeLineTable(std::string_view text);

// APPLET.lines, beside the applet.
std::string lineTablePathFor(const std::string& appletPath);

}  // namespace zintra
