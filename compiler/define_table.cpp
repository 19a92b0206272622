// The define table.
#include "compiler/define_table.h"

#include "compiler/compile_error.h"

namespace zintra {

void DefineTable::add(std::u16string_view name, std::u16string_view value) {
    // Both limits are checked before the push, so a refused define leaves the table unchanged.
    if (m_entries.size() >= kMaxDefines)
        throw TableLimit{"too many defines: at most 100 in one compile"};
    if (value.size() > kMaxValueLength)
        throw TableLimit{"define value too long: at most 255 characters"};
    m_entries.push_back({std::u16string(name), std::u16string(value)});
}

std::u16string_view DefineTable::lookup(std::u16string_view name) const {
    // The search runs from the oldest entry, so a later define of the same name never takes
    // effect, and an empty value reads the same as no define.
    for (const Entry& e : m_entries)
        if (e.name == name) return e.value;
    return {};
}

}  // namespace zintra
