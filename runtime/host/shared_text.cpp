// The shared text's appends and the readers' catching up.
#include "runtime/host/shared_text.h"

namespace zintra {

void SharedText::append(std::u16string_view text) {
    std::lock_guard lock(m_mutex);
    m_text.append(text);
}

void SharedText::clear() {
    std::lock_guard lock(m_mutex);
    m_text.clear();
    ++m_clears;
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
