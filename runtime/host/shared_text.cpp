// The shared text's appends and the readers' catching up.
#include "runtime/host/shared_text.h"

#include <algorithm>

#include "core/memory_pool.h"

namespace zintra {

namespace {

// A cleared text keeps a block this small, so that console mode, which clears after every
// append, does not ask the allocator for each line.
constexpr std::size_t kKeptCapacity = 4096;

}  // namespace

// The block grows geometrically, as the string would by itself, but by a size chosen here, so
// that exactly what it takes is charged before it is taken.
bool SharedText::append(std::u16string_view text) {
    std::lock_guard lock(m_mutex);
    const std::size_t needed = m_text.size() + text.size();
    if (needed > m_text.capacity()) {
        const std::size_t grown = std::max(needed, 2 * m_text.capacity());
        if (m_pool && !m_pool->charge(2 * (grown - m_text.capacity()))) return false;
        m_text.reserve(grown);
    }
    m_text.append(text);
    return true;
}

void SharedText::clear() {
    std::lock_guard lock(m_mutex);
    if (m_text.capacity() > kKeptCapacity)
        releaseLocked();
    else
        m_text.clear();
    ++m_clears;
}

void SharedText::releaseLocked() {
    const std::size_t held = m_text.capacity();
    std::u16string().swap(m_text);
    if (m_pool) m_pool->discharge(2 * (held - m_text.capacity()));
}

std::u16string SharedText::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

SharedText::Change SharedText::changeSince(Cursor& cursor) const {
    std::lock_guard lock(m_mutex);
    Change change;
    if (cursor.clears != m_clears || cursor.length > m_text.size()) {
        change.replace = true;
        change.text = m_text;
    } else {
        change.text = m_text.substr(cursor.length);
    }
    cursor = {m_clears, m_text.size()};
    return change;
}

std::u16string SharedText::snapshot(Cursor& cursor) const {
    std::lock_guard lock(m_mutex);
    cursor = {m_clears, m_text.size()};
    return m_text;
}

}  // namespace zintra
