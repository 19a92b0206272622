// The name store.
#include "compiler/name_store.h"

#include <algorithm>

namespace zintra {

// Copies names into large blocks and hands out views of the copies; clearing frees every block and
// zeroes both counters, so the next keep opens a fresh block.
void NameStore::clear() {
    m_blocks.clear();
    m_used = 0;
    m_room = 0;
}

std::u16string_view NameStore::keep(std::u16string_view name) {
    // A name that does not fit in what is left gets a new block, and the old remainder goes
    // unused; a 20000-character name gets a block of exactly 20000.
    if (name.size() > m_room) {
        const std::size_t size = std::max(kBlockSize, name.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
        m_used = 0;
        m_room = size;
    }
    char16_t* const copy = m_blocks.back().get() + m_used;
    std::copy(name.begin(), name.end(), copy);
    m_used += name.size();
    m_room -= name.size();
    return {copy, name.size()};
}

}  // namespace zintra
