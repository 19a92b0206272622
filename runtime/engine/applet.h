// The loaded applet: header, code, float table, string table, global records and global cells,
// each in its own pool, read from a file or from bytes in file order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/applet_format.h"
#include "core/memory_pool.h"
#include "runtime/engine/value.h"

namespace zintra {

enum class LoadResult {
    Loaded,
    Unreadable,     // the file cannot be opened or read
    TooShort,       // fewer than 40 bytes
    UnknownFormat,  // the magic is not 1975
    Refused,        // header sizes beyond the sane bounds; nothing was allocated
    OutOfMemory,    // a section could not be allocated
};

// The UI thread's look at a file before the applet thread starts. When it is Unreadable or
// TooShort, reason (if given) says why in words: the system's reason, or the file's size.
enum class HeaderCheck { Unreadable, TooShort, UnknownFormat, Ok };
HeaderCheck checkAppletHeader(const std::filesystem::path& path, std::string* reason = nullptr);

class AppletReader;

class Applet {
  public:
    Applet() = default;
    Applet(const Applet&) = delete;
    Applet& operator=(const Applet&) = delete;

    // A file or byte string that ends inside a section leaves the rest of it zero-filled.
    LoadResult load(const std::filesystem::path& path);
    LoadResult load(std::span<const std::uint8_t> bytes);
    // Frees the sections and the global cells; a second call does nothing.
    void release();

    bool loaded() const { return m_loaded; }
    const AppletHeader& header() const { return m_header; }
    // What headerBoundsProblem found when the load was Refused.
    const std::string& refusal() const { return m_refusal; }

    std::span<const std::uint8_t> code() const { return {m_code, m_header.codeSize}; }
    std::span<const std::uint8_t> floatTable() const { return {m_floats, m_header.floatTableSize}; }
    std::span<const std::uint8_t> stringTable() const {
        return {m_strings, m_header.stringTableSize};
    }
    std::size_t globalRecordCount() const { return m_header.globalRecordSize / kGlobalRecordSize; }
    GlobalRecord globalRecord(std::size_t index) const;
    std::span<Value> globalCells() const { return {m_cells, m_header.globalCellCount}; }

  private:
    LoadResult loadFrom(AppletReader& reader);
    bool allocateSections();

    MemoryPool m_codePool;
    MemoryPool m_globalPool;
    MemoryPool m_floatPool;
    MemoryPool m_literalPool;
    AppletHeader m_header;
    std::string m_refusal;
    std::uint8_t* m_code = nullptr;
    std::uint8_t* m_floats = nullptr;
    std::uint8_t* m_strings = nullptr;
    std::uint8_t* m_records = nullptr;
    Value* m_cells = nullptr;
    bool m_loaded = false;
};

}  // namespace zintra
