// The open-file table.
#include "runtime/lib/file_table.h"

#include <unistd.h>

namespace zintra {

FileEntry& FileTable::find(std::int32_t number) {
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_entries[i].number == number) return m_entries[i];
    m_blank = FileEntry{};
    return m_blank;
}

bool FileTable::holds(std::int32_t number) const {
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_entries[i].number == number) return true;
    return false;
}

// The platform numbers a file by the count of files open before it. After a close out of order
// an open file may hold that number already; the new file then takes the lowest free number.
std::int32_t FileTable::newNumber() const {
    auto number = static_cast<std::int32_t>(m_count);
    if (!holds(number)) return number;
    number = 0;
    while (holds(number))
        ++number;
    return number;
}

std::int32_t FileTable::add(int fd, std::int32_t mode) {
    const std::int32_t number = newNumber();
    m_entries[m_count++] = FileEntry{fd, mode, number};
    return number;
}

void FileTable::close(std::int32_t number) {
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_entries[i].number != number) continue;
        ::close(m_entries[i].fd);
        m_entries[i] = m_entries[--m_count];
        m_entries[m_count] = FileEntry{};
        return;
    }
}

// The platform leaves files still open at exit to the process's end; we flush each to the disk
// first, so that nothing an applet wrote waits in a cache when the program is gone.
void FileTable::closeAll() {
    for (std::size_t i = 0; i < m_count; ++i) {
        ::fsync(m_entries[i].fd);
        ::close(m_entries[i].fd);
        m_entries[i] = FileEntry{};
    }
    m_count = 0;
}

}  // namespace zintra
