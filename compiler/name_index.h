// Finds the first entry of a name in one of the symbol tables. An open-addressing hash table of
// small slots in one array: adding a name allocates nothing but the occasional doubling, and the
// names themselves stay in the table's entries (anything with a `name`), which every call is
// given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zintra {

// FNV-1a over the 16-bit units.
std::uint32_t nameHash(std::u16string_view name);

class NameIndex {
  public:
    void clear();

    // Records entries[position] as the first entry of its name, unless the name has one.
    template <typename Entry>
    void addFirst(const std::vector<Entry>& entries, int position) {
        if (2 * (m_count + 1) > m_slots.size()) grow();
        const std::u16string_view name = entries[static_cast<std::size_t>(position)].name;
        const std::uint32_t hash = nameHash(name);
        const std::size_t at = slotFor(entries, name, hash);
        if (m_slots[at].position >= 0) return;
        m_slots[at] = {hash, position};
        ++m_count;
    }

    // The position of the first entry of that name, or -1.
    template <typename Entry>
    int find(const std::vector<Entry>& entries, std::u16string_view name) const {
        if (m_slots.empty()) return -1;
        return m_slots[slotFor(entries, name, nameHash(name))].position;
    }

  private:
    struct Slot {
        std::uint32_t hash = 0;
        int position = -1;  // -1: the slot is free
    };

    // The slot of name, else the free slot where it would go. The table is never more than half
    // full, so the search always ends.
    template <typename Entry>
    std::size_t slotFor(const std::vector<Entry>& entries, std::u16string_view name,
                        std::uint32_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.position < 0) return at;
            if (slot.hash == hash && entries[static_cast<std::size_t>(slot.position)].name == name)
                return at;
        }
    }

    void grow();

    std::vector<Slot> m_slots;  // a power of two in size, or empty
    std::size_t m_count = 0;
};

}  // namespace zintra
