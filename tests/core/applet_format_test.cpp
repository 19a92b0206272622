// The applet header and global records: exact little-endian offsets both ways.
#include "core/applet_format.h"

#include <gtest/gtest.h>

#include <array>

namespace zintra {
namespace {

// Every field gets distinct byte values, so a field written at the wrong offset or in the wrong
// byte order shows up in the comparison.
TEST(AppletFormat, HeaderFieldsLandAtTheirOffsets) {
    AppletHeader h;
    // Year 2026 is 0x07EA and so encodes as EA 07; 999 milliseconds is 0x03E7 and encodes as E7
    // 03.
    h.buildTime = {2026, 12, 0, 13, 14, 5, 59, 999};
    h.codeSize = 0x01020304;
    h.floatTableSize = 8;
    h.globalRecordSize = 152;
    // The top byte is zero, so all four bytes must still be written, with 00 last.
    h.stringTableSize = 0x00ABCDEF;
    h.globalCellCount = 11;
    std::array<std::uint8_t, kHeaderSize> bytes{};
    encodeHeader(h, bytes);

    // The expected bytes are a four-byte magic, eight two-byte time fields, then five four-byte
    // sizes and counts.
    const std::array<std::uint8_t, kHeaderSize> expected = {
        0xB7, 0x07, 0x00, 0x00,                          // magic 1975
        0xEA, 0x07, 0x0C, 0x00, 0x00, 0x00, 0x0D, 0x00,  // 2026, 12, Sunday, 13
        0x0E, 0x00, 0x05, 0x00, 0x3B, 0x00, 0xE7, 0x03,  // 14:05:59.999
        0x04, 0x03, 0x02, 0x01,                          // code size
        0x08, 0x00, 0x00, 0x00,                          // float table size
        0x98, 0x00, 0x00, 0x00,                          // global record size
        0xEF, 0xCD, 0xAB, 0x00,                          // string table size
        0x0B, 0x00, 0x00, 0x00};                         // global cell count
    EXPECT_EQ(bytes, expected);

    // Decoding must give back the fields set above, and the magic must read as kAppletMagic even
    // though h.magic was never assigned here.
    const AppletHeader back = decodeHeader(bytes);
    EXPECT_EQ(back.magic, kAppletMagic);
    EXPECT_EQ(back.buildTime.year, 2026);
    EXPECT_EQ(back.buildTime.milliseconds, 999);
    EXPECT_EQ(back.codeSize, 0x01020304u);
    EXPECT_EQ(back.globalRecordSize, 152u);
    EXPECT_EQ(back.stringTableSize, 0x00ABCDEFu);
    EXPECT_EQ(back.globalCellCount, 11u);
}

TEST(AppletFormat, ForeignMagicSurvivesDecoding) {
    std::array<std::uint8_t, kHeaderSize> bytes{};
    // 0xB8 0x07 read little-endian is 1976, and decodeHeader must return it as read rather than
    // kAppletMagic.
    bytes[0] = 0xB8;  // 1976
    bytes[1] = 0x07;
    EXPECT_EQ(decodeHeader(bytes).magic, 1976);
}

TEST(AppletFormat, GlobalRecordLayout) {
    // The name field is the first 64 bytes, UTF-16LE at two bytes per character, so "counter" ends
    // at byte 13 and bytes 14 to 63 are padding. Type, size and first cell follow as 32-bit values
    // at 64, 68 and 72.
    GlobalRecord r{u"counter", 3, 10, 7};
    std::array<std::uint8_t, kGlobalRecordSize> bytes;
    bytes.fill(0xAA);  // every byte must be written, including the name's padding
    encodeGlobalRecord(r, bytes);
    EXPECT_EQ(bytes[0], 'c');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[12], 'r');
    for (std::size_t i = 14; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(readU32LE(&bytes[64]), 3u);
    EXPECT_EQ(readU32LE(&bytes[68]), 10u);
    EXPECT_EQ(readU32LE(&bytes[72]), 7u);

    const GlobalRecord back = decodeGlobalRecord(bytes);
    EXPECT_EQ(back.name, u"counter");
    EXPECT_EQ(back.type, 3);
    EXPECT_EQ(back.size, 10);
    EXPECT_EQ(back.firstCell, 7);
}

TEST(AppletFormat, LongNamesKeepTheirTerminator) {
    // A 40-character name is cut to 31 characters, so the 32nd slot, bytes 62 and 63, holds the
    // terminator.
    GlobalRecord r{std::u16string(40, u'x'), 0, 0, 0};
    std::array<std::uint8_t, kGlobalRecordSize> bytes{};
    encodeGlobalRecord(r, bytes);
    EXPECT_EQ(bytes[62], 0);  // character 31 is the terminator
    EXPECT_EQ(bytes[63], 0);
    EXPECT_EQ(decodeGlobalRecord(bytes).name, std::u16string(31, u'x'));
}

TEST(AppletFormat, RecordWithoutTerminatorStopsAtItsField) {
    std::array<std::uint8_t, kGlobalRecordSize> bytes;
    // With no zero bytes anywhere, decoding stops at the end of the 64-byte name field, giving 32
    // characters, rather than reading into the numbers after it.
    bytes.fill(0x41);
    EXPECT_EQ(decodeGlobalRecord(bytes).name.size(), 32u);
}

TEST(AppletFormat, HeaderBounds) {
    AppletHeader h;
    // An empty problem text means the header is within bounds, as a default header is.
    EXPECT_EQ(headerBoundsProblem(h), "");
    // kMaxSectionBytes and kMaxGlobalCells are inclusive limits; one more than either makes the
    // message name the offending field.
    h.codeSize = kMaxSectionBytes;
    h.globalCellCount = kMaxGlobalCells;
    EXPECT_EQ(headerBoundsProblem(h), "");
    h.stringTableSize = kMaxSectionBytes + 1;
    EXPECT_NE(headerBoundsProblem(h).find("string table"), std::string::npos);
    // The string table is reset so that the next message can only come from the cell count.
    h.stringTableSize = 0;
    h.globalCellCount = kMaxGlobalCells + 1;
    EXPECT_NE(headerBoundsProblem(h).find("global cell count"), std::string::npos);
}

TEST(AppletFormat, LocalTimeIsPlausible) {
    // The clock is live, so only ranges are checked: dayOfWeek counts from 0 to 6, and the year is
    // at least 2024.
    const SystemTime t = currentLocalTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LE(t.dayOfWeek, 6);
    EXPECT_LE(t.milliseconds, 999);
}

}  // namespace
}  // namespace zintra
