// The open files of one runtime, named by the small handle numbers applets see.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zintra {

// A file's text mode: ANSI (the single-byte code page) or Unicode (UTF-16LE).
inline constexpr std::int32_t kAnsiMode = 0;
inline constexpr std::int32_t kUnicodeMode = 1;

struct FileEntry {
    int fd = -1;  // -1 while the entry holds no file
    std::int32_t mode = kUnicodeMode;
    std::int32_t number = 0;
};

// The open files, packed in positions [0, count). A number is unique among the open files and
// never changes while its file is open; a close moves the last entry into the freed position.
// Only the applet thread uses the table, so it has no lock. The runtime owns one table; its
// end flushes and closes what the applet left open.
class FileTable {
  public:
    static constexpr std::size_t kMaxOpenFiles = 100;

    FileTable() = default;
    ~FileTable() { closeAll(); }
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // The entry holding the number, or a blank one (no file, Unicode) when none does: the
    // built-ins then act on nothing, as the platform does on an invalid handle.
    FileEntry& find(std::int32_t number);
    bool full() const { return m_count == m_entries.size(); }
    // Returns the new file's number.
    std::int32_t add(int fd, std::int32_t mode);
    void close(std::int32_t number);
    void closeAll();

  private:
    bool holds(std::int32_t number) const;
    std::int32_t newNumber() const;

    std::array<FileEntry, kMaxOpenFiles> m_entries{};
    std::size_t m_count = 0;
    FileEntry m_blank;
};

}  // namespace zintra
