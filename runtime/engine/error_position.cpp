// Error positions.
#include "runtime/engine/error_position.h"

#include <vector>

namespace zintra {
namespace {

// At most this many lines of the call stack are shown; the rest is counted.
constexpr std::size_t kMostCallLines = 20;

// The slot of the return address that the frame starting at fp was called with: the first one
// at or above fp that the frame link follows (the arguments below it are plain values).
std::int64_t returnSlot(std::span<const Value> stack, std::int64_t fp) {
    for (auto i = static_cast<std::size_t>(fp); i + 1 < stack.size(); ++i)
        if (stack[i].tag == Tag::ReturnAddress && stack[i + 1].tag == Tag::FrameLink)
            return static_cast<std::int64_t>(i);
    return -1;
}

// The addresses of the failing instruction and of every call still open, innermost first.
std::vector<std::uint32_t> callAddresses(const LineTable& table, std::span<const Value> stack,
                                         std::uint32_t resumeAddress, std::int64_t fp) {
    std::vector<std::uint32_t> addresses{resumeAddress > 0 ? resumeAddress - 1 : 0};
    while (fp >= 0 && fp < static_cast<std::int64_t>(stack.size())) {
        const std::int64_t slot = returnSlot(stack, fp);
        if (slot < 0) break;
        const std::int32_t returnAddress = asInt(stack[static_cast<std::size_t>(slot)]);
        const std::int64_t callerFrame = asInt(stack[static_cast<std::size_t>(slot) + 1]);
        // The start code's call of main returns into no function: the walk ends there.
        if (returnAddress <= 0 || !table.functionAt(static_cast<std::uint32_t>(returnAddress - 1)))
            break;
        addresses.push_back(static_cast<std::uint32_t>(returnAddress - 1));
        // Frames only ever lie below the frames they call; anything else is a damaged stack.
        if (callerFrame >= fp) break;
        fp = callerFrame;
    }
    return addresses;
}

}  // namespace

std::string describeAddress(const LineTable& table, std::uint32_t address) {
    const LineTable::Function* function = table.functionAt(address);
    const LineTable::Line* line = table.lineAt(address);
    if (!function || !line) return "at code address " + std::to_string(address);
    return "in " + function->name + " at " + table.files[line->file] + ":" +
           std::to_string(line->line);
}

std::string describeErrorPosition(const LineTable& table, std::span<const Value> stack,
                                  std::uint32_t resumeAddress, std::int32_t fp) {
    const std::vector<std::uint32_t> addresses = callAddresses(table, stack, resumeAddress, fp);
    std::string out = describeAddress(table, addresses.front()) + "\n";
    std::size_t shown = 0;
    // The same function and line: the same text (a deep recursion has a million of them).
    auto samePlace = [&table](std::uint32_t a, std::uint32_t b) {
        return table.functionAt(a) == table.functionAt(b) && table.lineAt(a) == table.lineAt(b);
    };
    for (std::size_t i = 1; i < addresses.size();) {
        std::size_t same = 1;
        while (i + same < addresses.size() && samePlace(addresses[i], addresses[i + same]))
            ++same;
        if (shown == kMostCallLines) {
            out += "... and " + std::to_string(addresses.size() - i) + " more calls\n";
            break;
        }
        const std::string place = describeAddress(table, addresses[i]);
        out += "called from " + place.substr(place.starts_with("in ") ? 3 : 0);
        out += same > 1 ? " (" + std::to_string(same) + " times)\n" : "\n";
        ++shown;
        i += same;
    }
    return out;
}

}  // namespace zintra
