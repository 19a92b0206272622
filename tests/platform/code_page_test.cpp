// UTF-8, UTF-16LE, the single-byte code page and the choice of encoding for source files.
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

TEST(CodePage, Utf8RoundTrip) {
    const std::u16string text = u"Zintra \u00e9\u20ac \U0001F600";
    const std::string utf8 = utf16ToUtf8(text);
    EXPECT_EQ(utf8, "Zintra \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(utf8ToUtf16(utf8), text);
}

TEST(CodePage, InvalidUtf8) {
    const struct {
        std::string bytes;
        bool valid;
        std::u16string decoded;
    } cases[] = {
        {"plain", true, u"plain"},
        {"\xC3\xA9", true, u"\u00e9"},
        {"\xC3", false, u"\uFFFD"},                      // cut short
        {"\xC0\xAF", false, u"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", false, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"a\xFFz", false, u"a\uFFFDz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(utf8ToUtf16(c.bytes), c.decoded);
    }
    EXPECT_EQ(utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // a lone surrogate
}

TEST(CodePage, Utf16LittleEndian) {
    const std::uint8_t bytes[] = {0x41, 0x00, 0xAC, 0x20, 0x7F};
    EXPECT_EQ(decodeUtf16Le(bytes), u"A\u20ac");  // the odd last byte is dropped
    EXPECT_EQ(encodeUtf16Le(u"A\u20ac"), std::string("\x41\x00\xAC\x20", 4));
}

TEST(CodePage, Windows1252ByDefault) {
    EXPECT_EQ(codePageName(), "WINDOWS-1252");
    EXPECT_EQ(codePageToUtf16("A\x80\xE9\x81"), u"A\u20ac\u00e9\u0081");  // 0x81 is undefined
    EXPECT_EQ(utf16ToCodePage(u"A\u20ac\u00e9\u0081\u4e2d"), "A\x80\xE9\x81?");
}

TEST(CodePage, SourceTextEncodings) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"utf-16 with mark", std::string("\xFF\xFE\x61\x00\xE9\x00", 6), u"a\u00e9"},
        {"utf-8 with mark", "\xEF\xBB\xBFx\xC3\xA9", u"x\u00e9"},
        {"utf-8 without mark", "x\xC3\xA9", u"x\u00e9"},
        {"code page", "x\xE9", u"x\u00e9"},
        {"empty", "", u""},
        {"utf-8 outside the basic plane", "x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
        {"a NUL is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        // One invalid sequence anywhere makes the whole text the code page, even after valid
        // UTF-8 and a UTF-8 mark, which is then three code-page characters.
        {"invalid at the end", "\xC3\xA9 ok \xE9", u"\u00c3\u00a9 ok \u00e9"},
        {"cut off at the end", "ab\xC3", u"ab\u00c3"},
        {"overlong", "\xC0\xAFz", u"\u00c0\u00afz"},
        {"surrogate", "\xED\xA0\x80", u"\u00ed\u00a0\u20ac"},
        {"mark then invalid", "\xEF\xBB\xBFx\xE9", u"\u00ef\u00bb\u00bfx\u00e9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeSourceText(c.bytes), c.text) << c.what;
}

}  // namespace
}  // namespace zintra
