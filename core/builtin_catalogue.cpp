// Lookup of built-ins by name.
#include "core/builtin_catalogue.h"

namespace zintra {

namespace {

// Widens each byte of the row's name to one UTF-16 unit; a name matches only with the same length
// and the same units.
bool sameName(std::string_view row, std::u16string_view name) {
    if (row.size() != name.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (name[i] != static_cast<char16_t>(row[i])) return false;
    return true;
}

}  // namespace

int findBuiltin(std::u16string_view name) {
    // An empty name returns -1 at once, so the vacant row's empty name is never found.
    if (name.empty()) return -1;
    for (int i = 0; i < kBuiltinCount; ++i)
        if (sameName(kBuiltins[i].name, name)) return i;
    return -1;
}

int findBuiltin(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kBuiltinCount; ++i)
        if (kBuiltins[i].name == name) return i;
    return -1;
}

}  // namespace zintra
