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

// The ANSI code page. Bytes a single-byte code page leaves undefined map to the code point of
// the same number, as the platform's own conversion does; characters it cannot hold become '?'.
// With ZINTRA_CODEPAGE=UTF-8 it is UTF-8 (invalid bytes become U+FFFD).
std::u16string codePageToUtf16(std::string_view bytes);
std::string utf16ToCodePage(std::u16string_view text);
// The iconv name in use; an unknown ZINTRA_CODEPAGE falls back to WINDOWS-1252 (the programs
// refuse to start with one, see codePageProblem).
std::string codePageName();
bool codePageIsUtf8();
// Empty when ZINTRA_CODEPAGE is unset, empty or a code page iconv knows; else what is wrong.
std::string codePageProblem();
// How many bytes at the end of the text begin a UTF-8 character that the text cuts off (0 to 3),
// and how many bytes that character needs in all (0 when none is cut off).
std::size_t cutUtf8Tail(std::string_view bytes, std::size_t* whole = nullptr);

// Source files: UTF-16LE with its mark, else UTF-8 (a mark is skipped) when the bytes are
// valid UTF-8, else the single-byte code page.
std::u16string decodeSourceText(std::string_view bytes);

}  // namespace zintra
