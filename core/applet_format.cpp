// Encoding and decoding of the applet header and global records.
#include "core/applet_format.h"

#include <chrono>
#include <ctime>

namespace zintra {

namespace {

// The header's time fields follow the 4-byte magic and take bytes 4 to 19, so the sizes start at
// 20; in a record, the 32-unit UTF-16 name takes bytes 0 to 63, then type, size and first cell sit
// at 64, 68 and 72, ending at 76.
constexpr std::size_t kTimeOffset = 4;
constexpr std::size_t kNameFieldChars = 32;
constexpr std::size_t kTypeOffset = 64;
constexpr std::size_t kSizeOffset = 68;
constexpr std::size_t kFirstCellOffset = 72;

// Maps 0 to 7 onto the eight fields in file order, so one loop serves both decoding and encoding;
// i must stay within 0 to 7.
std::uint16_t* timeField(SystemTime& t, int i) {
    std::uint16_t* fields[] = {&t.year, &t.month,  &t.dayOfWeek, &t.day,
                               &t.hour, &t.minute, &t.second,    &t.milliseconds};
    return fields[i];
}

}  // namespace

AppletHeader decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    const std::uint8_t* p = bytes.data();
    AppletHeader h;
    h.magic = static_cast<std::int32_t>(readU32LE(p));
    for (int i = 0; i < 8; ++i)
        *timeField(h.buildTime, i) = readU16LE(p + kTimeOffset + 2 * i);
    // The five sizes sit at 20, 24, 28, 32 and 36, the last ending at byte 40; they are not
    // checked here, headerBoundsProblem does that.
    h.codeSize = readU32LE(p + 20);
    h.floatTableSize = readU32LE(p + 24);
    h.globalRecordSize = readU32LE(p + 28);
    h.stringTableSize = readU32LE(p + 32);
    h.globalCellCount = readU32LE(p + 36);
    return h;
}

void encodeHeader(const AppletHeader& header, std::span<std::uint8_t, kHeaderSize> out) {
    std::uint8_t* p = out.data();
    // A copy, because timeField needs a non-const SystemTime.
    SystemTime t = header.buildTime;
    writeU32LE(p, static_cast<std::uint32_t>(header.magic));
    for (int i = 0; i < 8; ++i)
        writeU16LE(p + kTimeOffset + 2 * i, *timeField(t, i));
    writeU32LE(p + 20, header.codeSize);
    writeU32LE(p + 24, header.floatTableSize);
    writeU32LE(p + 28, header.globalRecordSize);
    writeU32LE(p + 32, header.stringTableSize);
    writeU32LE(p + 36, header.globalCellCount);
}

GlobalRecord decodeGlobalRecord(std::span<const std::uint8_t, kGlobalRecordSize> bytes) {
    const std::uint8_t* p = bytes.data();
    GlobalRecord r;
    // The name ends at the first zero unit, or after all 32 units.
    for (std::size_t i = 0; i < kNameFieldChars; ++i) {
        const char16_t c = readU16LE(p + 2 * i);
        if (c == 0) break;
        r.name.push_back(c);
    }
    r.type = static_cast<std::int32_t>(readU32LE(p + kTypeOffset));
    r.size = static_cast<std::int32_t>(readU32LE(p + kSizeOffset));
    r.firstCell = static_cast<std::int32_t>(readU32LE(p + kFirstCellOffset));
    return r;
}

void encodeGlobalRecord(const GlobalRecord& record,
                        std::span<std::uint8_t, kGlobalRecordSize> out) {
    std::uint8_t* p = out.data();
    // Zeroing first leaves the unused name units at 0; since at most 31 are written, unit 31 is
    // always a terminator, so a 40-character name comes back as its first 31.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const std::size_t n = std::min(record.name.size(), kGlobalNameLimit);
    for (std::size_t i = 0; i < n; ++i)
        writeU16LE(p + 2 * i, record.name[i]);
    writeU32LE(p + kTypeOffset, static_cast<std::uint32_t>(record.type));
    writeU32LE(p + kSizeOffset, static_cast<std::uint32_t>(record.size));
    writeU32LE(p + kFirstCellOffset, static_cast<std::uint32_t>(record.firstCell));
}

std::string headerBoundsProblem(const AppletHeader& h) {
    struct Section {
        const char* name;
        std::uint32_t bytes;
    };
    const Section sections[] = {{"code", h.codeSize},
                                {"float table", h.floatTableSize},
                                {"string table", h.stringTableSize},
                                {"global records", h.globalRecordSize}};
    // The first problem found wins, in this order: a code size of 70000000 gives "code of 70000000
    // bytes exceeds the limit of 67108864".
    for (const Section& s : sections)
        if (s.bytes > kMaxSectionBytes)
            return std::string(s.name) + " of " + std::to_string(s.bytes) +
                   " bytes exceeds the limit of " + std::to_string(kMaxSectionBytes);
    if (h.globalCellCount > kMaxGlobalCells)
        return "global cell count " + std::to_string(h.globalCellCount) + " exceeds the limit of " +
               std::to_string(kMaxGlobalCells);
    return {};
}

SystemTime currentLocalTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    // The reentrant form, which fills the caller's struct rather than a shared one.
    localtime_r(&seconds, &local);
    SystemTime t;
    // tm counts years from 1900 and months from 0, while tm_wday already counts from 0 = Sunday.
    t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    t.day = static_cast<std::uint16_t>(local.tm_mday);
    t.hour = static_cast<std::uint16_t>(local.tm_hour);
    t.minute = static_cast<std::uint16_t>(local.tm_min);
    t.second = static_cast<std::uint16_t>(local.tm_sec);
    // Taken from the same instant as the seconds, so the stamp is consistent.
    t.milliseconds = static_cast<std::uint16_t>(
        duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

}  // namespace zintra
