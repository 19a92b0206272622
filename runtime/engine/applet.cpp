// Loading an applet: header, bounds, zero-filled sections, then the sections in file order.
#include "runtime/engine/applet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zintra {

// Where the bytes come from: a file or a byte string. A short read is not an error: the rest of
// the section stays zero-filled, as the original's read left it.
class AppletReader {
  public:
    virtual ~AppletReader() = default;
    // Reads up to n bytes; returns how many, or -1 when the read fails.
    virtual long read(std::uint8_t* out, std::size_t n) = 0;
};

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForReading(const std::filesystem::path& path) {
    return File(std::fopen(path.c_str(), "rb"));
}

class StreamReader final : public AppletReader {
  public:
    explicit StreamReader(std::FILE* file) : m_file(file) {}
    long read(std::uint8_t* out, std::size_t n) override {
        const std::size_t got = std::fread(out, 1, n, m_file);
        if (got < n && std::ferror(m_file)) return -1;
        return static_cast<long>(got);
    }

  private:
    std::FILE* m_file;
};

class BytesReader final : public AppletReader {
  public:
    explicit BytesReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    long read(std::uint8_t* out, std::size_t n) override {
        const std::size_t got = std::min(n, m_bytes.size());
        if (got) std::memcpy(out, m_bytes.data(), got);
        m_bytes = m_bytes.subspan(got);
        return static_cast<long>(got);
    }

  private:
    std::span<const std::uint8_t> m_bytes;
};

}  // namespace

HeaderCheck checkAppletHeader(const std::filesystem::path& path, std::string* reason) {
    auto failed = [reason](HeaderCheck check, std::string why) {
        if (reason) *reason = std::move(why);
        return check;
    };
    File file = openForReading(path);
    if (!file) return failed(HeaderCheck::Unreadable, std::strerror(errno));
    std::uint8_t bytes[kHeaderSize];
    const std::size_t got = std::fread(bytes, 1, kHeaderSize, file.get());
    // A folder opens for reading here; its first read fails with EISDIR.
    if (std::ferror(file.get())) return failed(HeaderCheck::Unreadable, std::strerror(errno));
    if (got != kHeaderSize)
        return failed(HeaderCheck::TooShort, "shorter than an applet header (" +
                                                 std::to_string(got) + " of " +
                                                 std::to_string(kHeaderSize) + " bytes)");
    if (static_cast<std::int32_t>(readU32LE(bytes)) != kAppletMagic)
        return HeaderCheck::UnknownFormat;
    return HeaderCheck::Ok;
}

LoadResult Applet::load(const std::filesystem::path& path) {
    File file = openForReading(path);
    if (!file) return LoadResult::Unreadable;
    StreamReader reader(file.get());
    return loadFrom(reader);
}

LoadResult Applet::load(std::span<const std::uint8_t> bytes) {
    BytesReader reader(bytes);
    return loadFrom(reader);
}

LoadResult Applet::loadFrom(AppletReader& reader) {
    release();
    std::uint8_t bytes[kHeaderSize];
    const long got = reader.read(bytes, kHeaderSize);
    if (got < 0) return LoadResult::Unreadable;
    if (static_cast<std::size_t>(got) < kHeaderSize) return LoadResult::TooShort;
    const AppletHeader header = decodeHeader(std::span<const std::uint8_t, kHeaderSize>(bytes));
    if (header.magic != kAppletMagic) return LoadResult::UnknownFormat;
    m_refusal = headerBoundsProblem(header);
    if (!m_refusal.empty()) return LoadResult::Refused;
    m_header = header;
    if (!allocateSections()) {
        release();
        return LoadResult::OutOfMemory;
    }
    // File order: the string table comes before the global records.
    const std::pair<std::uint8_t*, std::uint32_t> sections[] = {
        {m_code, m_header.codeSize},
        {m_floats, m_header.floatTableSize},
        {m_strings, m_header.stringTableSize},
        {m_records, m_header.globalRecordSize},
    };
    for (const auto& [block, size] : sections) {
        if (size > 0 && reader.read(block, size) < 0) {
            release();
            return LoadResult::Unreadable;
        }
    }
    m_loaded = true;
    return LoadResult::Loaded;
}

bool Applet::allocateSections() {
    // A size-0 section still gets a block, so that no section pointer is ever null.
    auto take = [](MemoryPool& pool, std::size_t bytes) {
        return pool.allocate(std::max<std::size_t>(bytes, 1));
    };
    m_code = static_cast<std::uint8_t*>(take(m_codePool, m_header.codeSize));
    if (!m_code) return false;
    m_floats = static_cast<std::uint8_t*>(take(m_floatPool, m_header.floatTableSize));
    if (!m_floats) return false;
    m_records = static_cast<std::uint8_t*>(take(m_globalPool, m_header.globalRecordSize));
    if (!m_records) return false;
    m_strings = static_cast<std::uint8_t*>(take(m_literalPool, m_header.stringTableSize));
    if (!m_strings) return false;
    // Zero-filled cells read as int 0 until the interpreter initialises them.
    m_cells = static_cast<Value*>(
        take(m_globalPool, std::size_t{m_header.globalCellCount} * sizeof(Value)));
    return m_cells != nullptr;
}

GlobalRecord Applet::globalRecord(std::size_t index) const {
    return decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize>(
        m_records + index * kGlobalRecordSize, kGlobalRecordSize));
}

void Applet::release() {
    m_codePool.release(m_code);
    m_floatPool.release(m_floats);
    m_globalPool.release(m_records);
    m_literalPool.release(m_strings);
    m_globalPool.release(m_cells);
    m_code = m_floats = m_strings = m_records = nullptr;
    m_cells = nullptr;
    m_header = AppletHeader{};
    m_loaded = false;
}

}  // namespace zintra
