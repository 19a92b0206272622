// The applet file: a 40-byte little-endian header, then code, float table, string table and
// global records laid end to end (the string table comes before the records in the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zintra {

inline constexpr std::int32_t kAppletMagic = 1975;
inline constexpr std::size_t kHeaderSize = 40;
inline constexpr std::size_t kGlobalRecordSize = 76;
inline constexpr std::size_t kGlobalNameLimit = 31;  // characters; the field holds 32 with the NUL

// Bounds beyond which a header is refused before anything is allocated: no applet the compiler
// can write comes near them, and they keep a forged header from asking for gigabytes.
inline constexpr std::uint32_t kMaxSectionBytes = 64u * 1024 * 1024;
inline constexpr std::uint32_t kMaxGlobalCells = 4u * 1024 * 1024;

// The platform's SYSTEMTIME layout: eight unsigned 16-bit fields.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;  // 0 = Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

struct AppletHeader {
    std::int32_t magic = kAppletMagic;
    SystemTime buildTime;
    std::uint32_t codeSize = 0;
    std::uint32_t floatTableSize = 0;
    std::uint32_t globalRecordSize = 0;
    std::uint32_t stringTableSize = 0;
    std::uint32_t globalCellCount = 0;
};

struct GlobalRecord {
    std::u16string name;  // at most kGlobalNameLimit characters are stored
    std::int32_t type = 0;
    std::int32_t size = 0;  // elements of an array, 0 for a scalar
    std::int32_t firstCell = 0;
};

// Little-endian fields of the header, float table and records.
constexpr std::uint32_t readU32LE(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
constexpr std::uint16_t readU16LE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr void writeU32LE(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
constexpr void writeU16LE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

AppletHeader decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
void encodeHeader(const AppletHeader& header, std::span<std::uint8_t, kHeaderSize> out);

GlobalRecord decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize> bytes);
void encodeGlobalRecord(const GlobalRecord& record, std::span<std::uint8_t, kGlobalRecordSize> out);

// Empty when the header's sizes are within the sane bounds, else what is wrong with them.
std::string headerBoundsProblem(const AppletHeader& header);

// The local date and time, as the compiler stamps it into a new applet.
SystemTime currentLocalTime();

}  // namespace zintra
