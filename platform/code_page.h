// Text conversions: UTF-8, UTF-16LE bytes, and the single-byte code page (ZINTRA_CODEPAGE, an
// iconv name, default WINDOWS-1252).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zintra {

// Invalid sequences become U+FFFD; unpaired surrogates are written as U+FFFD too.
std::u16string utf8ToUtf16(std::string_view bytes);
std::string utf16ToUtf8(std::u16string_view text);
bool isValidUtf8(std::string_view bytes);

// Raw little-endian UTF-16 as stored in files; an odd last byte is dropped.
std::u16string decodeUtf16Le(std::span<const std::uint8_t> bytes);
std::string encodeUtf16Le(std::u16string_view text);

// The single-byte code page. Bytes the code page leaves undefined map to the code point of the
// same number, as the platform's own conversion does; characters it cannot hold become '?'.
std::u16string codePageToUtf16(std::string_view bytes);
std::string utf16ToCodePage(std::u16string_view text);
// The iconv name in use; an unknown ZINTRA_CODEPAGE falls back to WINDOWS-1252.
std::string codePageName();

// Source files: UTF-16LE with its mark, else UTF-8 (a mark is skipped) when the bytes are
// valid UTF-8, else the single-byte code page.
std::u16string decodeSourceText(std::string_view bytes);

}  // namespace zintra
