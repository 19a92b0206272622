// The name index.
#include "compiler/name_index.h"

namespace zintra {

std::uint32_t nameHash(std::u16string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char16_t c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

void NameIndex::clear() {
    m_slots.clear();
    m_count = 0;
}

// The names are all different, so a slot's new place is the first free one from its hash.
void NameIndex::grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 256 : 2 * old.size(), Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position < 0) continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].position >= 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

}  // namespace zintra
