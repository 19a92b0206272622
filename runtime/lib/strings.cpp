// The seventeen string built-ins. Every index and count names a range of characters; only the
// part of that range that lies inside the string counts, so no built-in ever reads or writes
// past the text (the rule is written out in docs/builtins-values.md).
#include "runtime/lib/strings.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/engine/machine.h"

namespace zintra {
namespace {

// The platform's class bits, as the classifiers return them.
constexpr int kUpperBit = 1;
constexpr int kLowerBit = 2;
constexpr int kDigitBit = 4;
constexpr int kAlphaBit = 256;

// The one Unicode table of every class and case question: glibc's C.UTF-8 locale, whatever
// locale the process itself runs in. Without it (never on Debian, where libc-bin ships it) the
// "C" locale answers, which knows ASCII only.
locale_t unicodeLocale() {
    static const locale_t locale = [] {
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return utf8 ? utf8 : newlocale(LC_CTYPE_MASK, "C", locale_t{});
    }();
    return locale;
}

// A char becomes a character by sign extension: chars 0..127 stay, the negative ones (codes
// 128..255) become U+FF80..U+FFFF.
char16_t widenChar(std::int8_t c) {
    return static_cast<char16_t>(c);
}

int lookUpClassBits(char16_t c) {
    const locale_t locale = unicodeLocale();
    int bits = 0;
    if (iswupper_l(c, locale)) bits |= kUpperBit;
    if (iswlower_l(c, locale)) bits |= kLowerBit;
    if (iswdigit_l(c, locale)) bits |= kDigitBit;
    if (iswalpha_l(c, locale)) bits |= kAlphaBit;
    return bits;
}

// ASCII, which most text is, answered from a table that the same questions filled once.
int classBits(char16_t c) {
    static const std::array<std::uint16_t, 128> ascii = [] {
        std::array<std::uint16_t, 128> table{};
        for (char16_t u = 0; u < table.size(); ++u)
            table[u] = static_cast<std::uint16_t>(lookUpClassBits(u));
        return table;
    }();
    return c < ascii.size() ? ascii[c] : lookUpClassBits(c);
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

using CaseMapping = wint_t (*)(wint_t, locale_t);  // towupper_l or towlower_l

// Maps every character in place. A valid surrogate pair is mapped as the code point it encodes,
// so letters beyond the BMP change case too; a lone surrogate stays as it is. A mapping that
// would need another number of 16-bit units is not applied (Unicode's simple mappings have
// none), so the length never changes.
void mapCase(char16_t* text, std::size_t length, CaseMapping mapping) {
    const locale_t locale = unicodeLocale();
    for (std::size_t i = 0; i < length; ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < length && isLowSurrogate(text[i + 1])) {
            const wint_t code =
                0x10000 + ((wint_t{text[i]} - 0xD800) << 10) + (wint_t{text[i + 1]} - 0xDC00);
            const wint_t mapped = mapping(code, locale);
            if (mapped >= 0x10000 && mapped <= 0x10FFFF) {
                text[i] = static_cast<char16_t>(0xD800 + ((mapped - 0x10000) >> 10));
                text[i + 1] = static_cast<char16_t>(0xDC00 + ((mapped - 0x10000) & 0x3FF));
            }
            ++i;
        } else {
            const wint_t mapped = mapping(text[i], locale);
            if (mapped <= 0xFFFF) text[i] = static_cast<char16_t>(mapped);
        }
    }
}

// The characters at indexes start .. start + count - 1 that lie inside the text: a negative
// count, or a range wholly outside, gives the empty text. Computed in 64 bits so that no start
// or count can overflow.
std::u16string_view clampedRange(std::u16string_view text, std::int64_t start, std::int64_t count) {
    const auto length = static_cast<std::int64_t>(text.size());
    const std::int64_t first = std::clamp<std::int64_t>(start, 0, length);
    const std::int64_t end = std::clamp<std::int64_t>(start + count, first, length);
    return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first));
}

bool insideText(std::u16string_view text, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < text.size();
}

// A built-in that changes text works in the buffer of the string it popped to change: that
// buffer is its own copy of whatever the applet passed, so no variable of the applet changes,
// and handing it to the result cell makes the result a string nothing else owns. The null string
// gives a fresh empty string.
void setResultChanged(Machine& m, OwnedString&& text) {
    if (text.isNull())
        m.setResultString(u"");
    else
        m.setResultString(std::move(text));
}

void strlenHandler(Machine& m) {
    const OwnedString s = m.popString();
    m.setResultInt(static_cast<std::int32_t>(s.view().size()));
}

void struprHandler(Machine& m) {
    OwnedString s = m.popStringToChange();
    mapCase(s.data(), s.view().size(), &towupper_l);
    setResultChanged(m, std::move(s));
}

void strlwrHandler(Machine& m) {
    OwnedString s = m.popStringToChange();
    mapCase(s.data(), s.view().size(), &towlower_l);
    setResultChanged(m, std::move(s));
}

void strleftHandler(Machine& m) {
    const std::int32_t n = m.popInt();
    const OwnedString s = m.popString();
    m.setResultString(clampedRange(s.view(), 0, n));
}

void strrightHandler(Machine& m) {
    const std::int32_t n = m.popInt();
    const OwnedString s = m.popString();
    const auto length = static_cast<std::int64_t>(s.view().size());
    m.setResultString(clampedRange(s.view(), length - n, n));
}

void strmidHandler(Machine& m) {
    const std::int32_t n = m.popInt();
    const std::int32_t start = m.popInt();
    const OwnedString s = m.popString();
    m.setResultString(clampedRange(s.view(), start, n));
}

// Reverses the 16-bit characters; surrogate pairs are not kept together.
void strrvrsHandler(Machine& m) {
    OwnedString s = m.popStringToChange();
    if (!s.isNull()) std::reverse(s.data(), s.data() + s.view().size());
    setResultChanged(m, std::move(s));
}

void strspnHandler(Machine& m) {
    const OwnedString set = m.popString();
    const OwnedString s = m.popString();
    const std::size_t stop = s.view().find_first_not_of(set.view());
    const std::size_t span = stop == std::u16string_view::npos ? s.view().size() : stop;
    m.setResultInt(static_cast<std::int32_t>(span));
}

// Unsigned 16-bit codes; the shorter string's terminator takes part as code 0. The result is the
// difference of the first two codes that differ.
std::int32_t compareLeading(std::u16string_view a, std::u16string_view b, std::int32_t n) {
    for (std::size_t i = 0; static_cast<std::int64_t>(i) < n; ++i) {
        const std::int32_t ca = i < a.size() ? a[i] : 0;
        const std::int32_t cb = i < b.size() ? b[i] : 0;
        if (ca != cb) return ca - cb;
        if (ca == 0) break;
    }
    return 0;
}

void strncmpHandler(Machine& m) {
    const std::int32_t n = m.popInt();
    const OwnedString b = m.popString();
    const OwnedString a = m.popString();
    m.setResultInt(compareLeading(a.view(), b.view(), n));
}

// An index outside the string gives the char 0, as if it read the terminator.
void strgetcHandler(Machine& m) {
    const std::int32_t i = m.popInt();
    const OwnedString s = m.popString();
    m.setResultChar(charAt(s.view(), i));
}

// An index outside the string changes nothing: the result is an unchanged copy.
void strsetcHandler(Machine& m) {
    const std::int8_t c = m.popChar();
    const std::int32_t i = m.popInt();
    OwnedString s = m.popStringToChange();
    if (insideText(s.view(), i)) s.data()[i] = widenChar(c);
    setResultChanged(m, std::move(s));
}

// The char is compared as a signed number with each character's unsigned code, so a negative
// char never matches, not even the U+FF80..U+FFFF that strsetc makes of it; and 0 never matches
// because the terminator is not searched.
std::int32_t findChar(std::u16string_view text, std::int8_t c, bool last) {
    if (c <= 0) return -1;
    const auto wanted = static_cast<char16_t>(c);
    const std::size_t at = last ? text.rfind(wanted) : text.find(wanted);
    return at == std::u16string_view::npos ? -1 : static_cast<std::int32_t>(at);
}

void strchrHandler(Machine& m) {
    const std::int8_t c = m.popChar();
    const OwnedString s = m.popString();
    m.setResultInt(findChar(s.view(), c, false));
}

void strrchrHandler(Machine& m) {
    const std::int8_t c = m.popChar();
    const OwnedString s = m.popString();
    m.setResultInt(findChar(s.view(), c, true));
}

void setResultClass(Machine& m, int mask) {
    const std::int8_t c = m.popChar();
    m.setResultInt(classBits(widenChar(c)) & mask);
}

void isalphaHandler(Machine& m) {
    setResultClass(m, kUpperBit | kLowerBit | kAlphaBit);
}

void isalphanumHandler(Machine& m) {
    setResultClass(m, kUpperBit | kLowerBit | kDigitBit | kAlphaBit);
}

void isupperHandler(Machine& m) {
    setResultClass(m, kUpperBit);
}

void islowerHandler(Machine& m) {
    setResultClass(m, kLowerBit);
}

}  // namespace

void registerStringBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("strlen"), &strlenHandler},
                            {builtinIndex("strupr"), &struprHandler},
                            {builtinIndex("strlwr"), &strlwrHandler},
                            {builtinIndex("strleft"), &strleftHandler},
                            {builtinIndex("strright"), &strrightHandler},
                            {builtinIndex("strmid"), &strmidHandler},
                            {builtinIndex("strrvrs"), &strrvrsHandler},
                            {builtinIndex("strspn"), &strspnHandler},
                            {builtinIndex("strncmp"), &strncmpHandler},
                            {builtinIndex("strgetc"), &strgetcHandler},
                            {builtinIndex("strsetc"), &strsetcHandler},
                            {builtinIndex("strchr"), &strchrHandler},
                            {builtinIndex("strrchr"), &strrchrHandler},
                            {builtinIndex("isalpha"), &isalphaHandler},
                            {builtinIndex("isalphanum"), &isalphanumHandler},
                            {builtinIndex("isupper"), &isupperHandler},
                            {builtinIndex("islower"), &islowerHandler},
                        });
}

}  // namespace zintra
