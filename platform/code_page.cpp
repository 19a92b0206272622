// UTF-8 and UTF-16 codecs, and the single-byte code page through a 256-entry table built with
// iconv once per process.
#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace zintra {

namespace {

// U+FFFD, written in place of a byte sequence or a lone surrogate that cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;
// iconv name used when ZINTRA_CODEPAGE is unset, empty or names a code page iconv cannot open.
constexpr const char* kDefaultCodePage = "WINDOWS-1252";

// Writes one UTF-16 unit below U+10000, else a surrogate pair; c must be at most U+10FFFF for the
// pair to be valid.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // Example: U+1F600 leaves 0xF600, giving high unit 0xD800 + 0x3D = 0xD83D and low unit
        // 0xDC00 + 0x200 = 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Picks 1 to 4 bytes by range; the lead byte's high bits carry the length, and each following byte
// carries six bits behind the prefix 10.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, 0 when it is invalid.
std::size_t decodeUtf8At(std::string_view bytes, std::size_t i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t n;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid; nothing is read past the end.
    if (i + n > bytes.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, which is at least 0x800 and so
        // accepted.
        c = (c << 6) | (b & 0x3F);
    }
    // Code points above U+10FFFF and surrogate values are refused even when well formed.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// Checks and converts in one pass, since a source is read whole and most of it is ASCII. False
// at the first invalid sequence, with out left half written.
bool decodeStrictUtf8(std::string_view bytes, std::u16string& out) {
    out.resize(bytes.size());  // a character never takes more 16-bit units than bytes
    char16_t* const begin = out.data();
    char16_t* p = begin;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // ASCII bytes skip decodeUtf8At, which would give the same unit.
        if (b < 0x80) {
            *p++ = b;
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = decodeUtf8At(bytes, i, c);
        if (n == 0) return false;
        // Same split as appendUtf16, written through p into the presized buffer; a 4-byte sequence
        // yields 2 units, so p never passes the end.
        if (c < 0x10000) {
            *p++ = static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            *p++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *p++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        i += n;
    }
    // Trims the buffer sized for the worst case down to the units written.
    out.resize(static_cast<std::size_t>(p - begin));
    return true;
}

// Process-wide tables: toUnicode maps each byte to its UTF-16 unit and fromUnicode maps back; with
// utf8 set neither is used and the UTF-8 codecs take over.
struct CodePage {
    std::string name;
    bool utf8 = false;
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, unsigned char> fromUnicode;
};

bool buildTable(const std::string& name, CodePage& page) {
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inp = &in;
        char* outp = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        // Resets the converter's shift state so each byte converts on its own, independent of the
        // byte before it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        // Only a byte converting to exactly one UTF-16 unit (two output bytes) takes that unit; a
        // byte iconv rejects or expands keeps its own number as code point.
        const bool single = r != static_cast<std::size_t>(-1) && sizeof out - outLeft == 2;
        page.toUnicode[b] = single
                                ? static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                        (static_cast<unsigned char>(out[1]) << 8))
                                : static_cast<char16_t>(b);
    }
    iconv_close(cd);
    page.name = name;
    // Filled from 255 down, so when two bytes map to the same unit the lowest byte is the one
    // written back.
    for (int b = 255; b >= 0; --b)
        page.fromUnicode[page.toUnicode[b]] = static_cast<unsigned char>(b);
    return true;
}

// "UTF-8", "utf8" and the like: iconv knows them, but they are no single-byte table.
bool namesUtf8(std::string_view name) {
    // Dashes and underscores are dropped and letters upper-cased, so "utf-8", "UTF_8" and "Utf8"
    // all match.
    std::string letters;
    for (char c : name)
        if (c != '-' && c != '_') letters.push_back(static_cast<char>(std::toupper(c)));
    return letters == "UTF8";
}

const CodePage& codePage() {
    static CodePage page;
    static std::once_flag once;
    // The variable is read once per process; later changes to it do not affect the page in use.
    std::call_once(once, [] {
        const char* wanted = std::getenv("ZINTRA_CODEPAGE");
        if (wanted && namesUtf8(wanted)) {
            page.name = "UTF-8";
            page.utf8 = true;
            return;
        }
        // An empty or unknown name falls through to the default table, and name is only set by the
        // table that was built.
        if (!(wanted && *wanted && buildTable(wanted, page))) buildTable(kDefaultCodePage, page);
    });
    return page;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t n = decodeUtf8At(bytes, i, c);
        // An invalid sequence costs one byte and one U+FFFD, so decoding resumes at the very next
        // byte.
        appendUtf16(out, n ? c : kReplacement);
        i += n ? n : 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one forms one code point; any other surrogate becomes
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t n = decodeUtf8At(bytes, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::u16string decodeUtf16Le(std::span<const std::uint8_t> bytes) {
    // Integer division drops an odd last byte; each pair is read low byte first.
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

std::string encodeUtf16Le(std::u16string_view text) {
    std::string out(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

std::u16string codePageToUtf16(std::string_view bytes) {
    const CodePage& page = codePage();
    // With UTF-8 selected, invalid bytes are replaced, not rejected.
    if (page.utf8) return utf8ToUtf16(bytes);
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = page.toUnicode[static_cast<unsigned char>(bytes[i])];
    return out;
}

std::string utf16ToCodePage(std::u16string_view text) {
    const CodePage& page = codePage();
    if (page.utf8) return utf16ToUtf8(text);
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A unit without a byte in the page, including each half of a surrogate pair, becomes '?',
        // one output byte per input unit.
        const auto found = page.fromUnicode.find(text[i]);
        out[i] = found == page.fromUnicode.end() ? '?' : static_cast<char>(found->second);
    }
    return out;
}

std::string codePageName() {
    return codePage().name;
}

bool codePageIsUtf8() {
    return codePage().utf8;
}

std::string codePageProblem() {
    // Reads the variable afresh and opens iconv apart from the cached page, so it reports on the
    // current setting.
    const char* wanted = std::getenv("ZINTRA_CODEPAGE");
    if (!wanted || !*wanted || namesUtf8(wanted)) return {};
    iconv_t cd = iconv_open("UTF-16LE", wanted);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(cd);
        return {};
    }
    return "ZINTRA_CODEPAGE=" + std::string(wanted) +
           ": not a code page iconv knows (try WINDOWS-1252, ISO-8859-15 or UTF-8; "
           "'iconv -l' lists them)";
}

std::size_t cutUtf8Tail(std::string_view bytes, std::size_t* whole) {
    if (whole) *whole = 0;
    // A lead byte stands at most three bytes before the end when its character is cut off.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        // Length the lead byte announces; a byte that is neither lead nor continuation counts as
        // 1, that is, complete.
        const std::size_t length = (b & 0xE0) == 0xC0   ? 2
                                   : (b & 0xF0) == 0xE0 ? 3
                                   : (b & 0xF8) == 0xF0 ? 4
                                                        : 1;
        // The lead's sequence fits in the bytes after it, so nothing is cut. Example: ending E2 82
        // gives back 2, length 3, returns 2 with whole 3; ending E2 82 AC gives back 3, length 3,
        // returns 0.
        if (length <= back) return 0;
        if (whole) *whole = length;
        return back;
    }
    return 0;
}

std::u16string decodeSourceText(std::string_view bytes) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // FF FE at the start selects UTF-16LE; the mark itself is not part of the text.
    if (bytes.size() >= 2 && raw[0] == 0xFF && raw[1] == 0xFE)
        return decodeUtf16Le(std::span(raw + 2, bytes.size() - 2));
    std::u16string text;
    // The UTF-8 mark is skipped only for the strict UTF-8 attempt.
    const std::size_t mark = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (decodeStrictUtf8(bytes.substr(mark), text)) return text;
    // Any invalid sequence sends the whole input to the single-byte page, discarding the partly
    // decoded text.
    return codePageToUtf16(bytes);
}

}  // namespace zintra
