// The lexer.
#include "compiler/lexer.h"

#include <locale.h>
#include <array>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>
#include <utility>

#include "compiler/compile_error.h"
#include "compiler/error_report.h"
#include "compiler/keywords.h"

namespace zintra {
namespace {

// Letters and spaces beyond ASCII are the wide-character classes of a fixed Unicode locale, so
// that a compile does not depend on the locale the user (or Qt) has set.
locale_t unicodeLocale() {
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isLetter(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return iswalpha_l(static_cast<wint_t>(c), unicodeLocale()) != 0;
}

bool isSpace(char16_t c) {
    if (c < 0x80) return c == u' ' || (c >= 9 && c <= 13);
    return iswspace_l(static_cast<wint_t>(c), unicodeLocale()) != 0;
}

bool isHexLetter(char16_t c) {
    return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isWordCharacter(char16_t c) {
    return isLetter(c) || isDigit(c) || c == u'_';
}

// A character that is no hexadecimal digit counts as 0 in a \x escape.
int hexDigitValue(char16_t c) {
    if (isDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Splits off a leading sign; true when it was a minus.
bool takeSign(std::u16string_view& text) {
    if (text.empty()) return false;
    if (text[0] == u'-') {
        text.remove_prefix(1);
        return true;
    }
    if (text[0] == u'+') text.remove_prefix(1);
    return false;
}

}  // namespace

std::int32_t convertInteger(std::u16string_view text) {
    const bool negative = takeSign(text);
    std::uint32_t value = 0;
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        for (char16_t c : text.substr(2)) {
            const int digit = hexDigitValue(c);
            if (digit < 0) break;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
    } else {
        for (char16_t c : text) {
            if (!isDigit(c)) break;
            value = value * 10 + static_cast<std::uint32_t>(c - u'0');
        }
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

float convertFloat(std::u16string_view text) {
    const bool negative = takeSign(text);
    std::string ascii;
    for (char16_t c : text) {
        if (c >= 0x80) break;
        ascii += static_cast<char>(c);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small underflows to zero, too large overflows; the exponent's sign tells which.
        const std::string_view matched(ascii.data(), static_cast<std::size_t>(end - ascii.data()));
        const bool tiny = matched.find("e-") != std::string_view::npos ||
                          matched.find("E-") != std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        value = 0;
    }
    // Halfway between the largest float and the next power of two rounds to infinity.
    constexpr double kFloatOverflow = 3.4028235677973366e38;
    float result = std::fabs(value) >= kFloatOverflow ? std::numeric_limits<float>::infinity()
                                                      : static_cast<float>(std::fabs(value));
    return negative ? -result : result;
}

void Lexer::restart(const char16_t* text, std::size_t pos, int line, std::string fileName) {
    m_source = text;
    m_pos = pos;
    m_tokenStart = pos;
    m_line = line;
    m_fileName = std::move(fileName);
}

void Lexer::reset() {
    m_line = 1;
    m_tokenStart = 0;
    m_token = Token::Identifier;
    m_defineMode = false;
    m_isDefineString = false;
}

void Lexer::fail(std::string message, int line) const {
    CompileError error{m_fileName, line, std::move(message)};
    if (line == m_tokenLine || line == m_line)
        placeCaret(error, m_source, line == m_tokenLine ? m_tokenStart : m_pos);
    throw error;
}

// The text ends at its first NUL; nothing is ever read beyond it.
char16_t Lexer::peek(std::size_t ahead) const {
    for (std::size_t i = 0; i < ahead; ++i)
        if (m_source[m_pos + i] == 0) return 0;
    return m_source[m_pos + ahead];
}

void Lexer::next() {
    if (m_token == Token::EndOfFile) fail("unexpected end of file", m_tokenLine);
    m_isDefineString = false;
    skipSpaceAndComments();
    m_tokenLine = m_line;
    m_tokenStart = m_pos;
    const char16_t c = peek();
    if (c == 0) {
        m_token = Token::EndOfFile;
    } else if (m_defineMode && c == u'-') {
        readDefineString();
    } else if (isLetter(c) || c == u'_') {
        readWord();
    } else if (isDigit(c)) {
        readNumber();
    } else {
        readOperator(c);
    }
}

void Lexer::skipSpaceAndComments() {
    for (;;) {
        const char16_t c = peek();
        if (c != 0 && isSpace(c)) {
            if (c == u'\n') ++m_line;
            ++m_pos;
        } else if (!skipComment()) {
            return;
        }
    }
}

// '#', "//" and "/$" run to the end of the line (the newline is left to count as space);
// "/*" runs to the next "*/" or the end of the text. Comments do not nest.
bool Lexer::skipComment() {
    const char16_t c = peek();
    const char16_t d = peek(1);
    if (c == u'#' || (c == u'/' && (d == u'/' || d == u'$'))) {
        while (peek() != 0 && peek() != u'\n')
            ++m_pos;
        return true;
    }
    if (c == u'/' && d == u'*') {
        m_pos += 2;
        while (peek() != 0) {
            if (peek() == u'*' && peek(1) == u'/') {
                m_pos += 2;
                break;
            }
            if (peek() == u'\n') ++m_line;
            ++m_pos;
        }
        return true;
    }
    return false;
}

// At most 253 characters: the buffer is 256 and the original stops at 254.
void Lexer::readDefineString() {
    m_text.clear();
    do {
        m_text += peek();
        ++m_pos;
        if (m_text.size() >= 254) fail("define string too long", m_line);
    } while (isWordCharacter(peek()) || peek() == u'-');
    m_token = Token::String;
    m_isDefineString = true;
}

// The word is read in place; only an identifier's text is copied, into the buffer m_text
// already has.
void Lexer::readWord() {
    const std::size_t start = m_pos;
    while (isWordCharacter(peek())) {
        ++m_pos;
        if (m_pos - start >= kWordLimit) fail("identifier too long", m_line);
    }
    const std::u16string_view word(m_source + start, m_pos - start);
    if (expandDefine(word)) return;
    for (const Keyword& k : kKeywords) {
        if (k.word == word) {
            m_token = k.token;  // a keyword leaves the token text as it was
            return;
        }
    }
    m_token = Token::Identifier;
    m_text.assign(word);
}

// A define's value becomes the token; a value that is no literal leaves the name as it is.
// The value is never expanded a second time.
bool Lexer::expandDefine(std::u16string_view word) {
    const std::u16string_view value = m_defines.lookup(word);
    if (value.empty()) return false;
    if (value.size() >= kWordLimit) fail("identifier too long", m_line);
    const char16_t first = value[0];
    if (first == u'"' || first == u'\'') {
        m_token = first == u'"' ? Token::String : Token::Character;
        m_text = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::u16string_view();
        return true;
    }
    if (!isDigit(first) && first != u'-' && first != u'+') return false;
    m_text = value;
    if (value.find(u'.') != std::u16string_view::npos) {
        m_token = Token::Float;
        m_floatValue = convertFloat(value);
    } else {
        m_token = Token::Integer;
        m_intValue = convertInteger(value);
    }
    return true;
}

// Digits, points and exponents (and hexadecimal letters after "0x"); the conversion reads the
// longest valid prefix, so "1.2.3" is 1.2. A '+' after an exponent ends the number.
void Lexer::readNumber() {
    std::u16string number;
    auto takeOne = [&] {
        number += peek();
        ++m_pos;
        if (number.size() >= kWordLimit) fail("numeric constant too long", m_line);
    };
    bool hex = false;
    bool isFloat = false;
    if (peek() == u'0' && (peek(1) == u'x' || peek(1) == u'X')) {
        takeOne();
        takeOne();
        hex = true;
    }
    for (;;) {
        const char16_t c = peek();
        if (isDigit(c) || (hex && isHexLetter(c))) {
            takeOne();
        } else if (c == u'.') {
            isFloat = true;
            takeOne();
        } else if (c == u'e' || c == u'E') {
            takeOne();
            isFloat = true;
            if (peek() == u'-') takeOne();
        } else {
            break;
        }
    }
    m_text = number;
    if (isFloat) {
        m_token = Token::Float;
        m_floatValue = convertFloat(number);
    } else {
        m_token = Token::Integer;
        m_intValue = convertInteger(number);
    }
}

// A literal holds at most 255 characters; the 257th character (even the closing quote) is
// refused. A literal or an escape that meets the end of the text ends there.
void Lexer::readLiteral(char16_t quote) {
    m_text.clear();
    ++m_pos;
    for (;;) {
        const char16_t c = peek();
        if (c == 0) break;
        if (m_text.size() >= kLiteralLimit) fail("string constant too long", m_tokenLine);
        if (c == quote) {
            ++m_pos;
            break;
        }
        if (c == u'\\') {
            if (!readEscape()) break;
            continue;
        }
        m_text += c;
        ++m_pos;
    }
    m_token = quote == u'"' ? Token::String : Token::Character;
}

// False when the escape runs into the end of the text.
bool Lexer::readEscape() {
    ++m_pos;
    const char16_t c = peek();
    if (c == 0) return false;
    ++m_pos;
    switch (c) {
        case u't':
            m_text += u'\t';
            break;
        case u'n':
            m_text += u'\n';
            break;
        case u'r':
            m_text += u'\r';
            break;
        case u'\\':
        case u'"':
        case u'\'':
            m_text += c;
            break;
        case u'0':
            m_text += char16_t{0};
            break;
        case u'x':
        case u'X': {
            const char16_t high = peek();
            if (high == 0) return false;
            ++m_pos;
            const char16_t low = peek();
            if (low == 0) return false;
            ++m_pos;
            const int h = hexDigitValue(high);
            const int l = hexDigitValue(low);
            m_text += static_cast<char16_t>((h < 0 ? 0 : h) * 16 + (l < 0 ? 0 : l));
            break;
        }
        default:
            break;  // any other escape is dropped with its backslash
    }
    return true;
}

void Lexer::take(Token single, char16_t second, Token pair) {
    if (peek(1) == second) {
        m_pos += 2;
        m_token = pair;
    } else {
        m_pos += 1;
        m_token = single;
    }
}

void Lexer::readOperator(char16_t c) {
    switch (c) {
        case u'(':
            m_token = Token::LParen;
            break;
        case u')':
            m_token = Token::RParen;
            break;
        case u'{':
            m_token = Token::LBrace;
            break;
        case u'}':
            m_token = Token::RBrace;
            break;
        case u'[':
            m_token = Token::LBracket;
            break;
        case u']':
            m_token = Token::RBracket;
            break;
        case u';':
            m_token = Token::Semicolon;
            break;
        case u',':
            m_token = Token::Comma;
            break;
        case u'+':
            if (peek(1) == u'+') return take(Token::Plus, u'+', Token::PlusPlus);
            return take(Token::Plus, u'=', Token::PlusAssign);
        case u'-':
            if (peek(1) == u'-') return take(Token::Minus, u'-', Token::MinusMinus);
            return take(Token::Minus, u'=', Token::MinusAssign);
        case u'*':
            return take(Token::Star, u'=', Token::StarAssign);
        case u'/':
            return take(Token::Slash, u'=', Token::SlashAssign);
        case u'%':
            return take(Token::Percent, u'=', Token::PercentAssign);
        case u'=':
            return take(Token::Assign, u'=', Token::EqEq);
        case u'!':
            return take(Token::Bang, u'=', Token::NotEq);
        case u'<':
            return take(Token::Less, u'=', Token::LessEq);
        case u'>':
            return take(Token::Greater, u'=', Token::GreaterEq);
        case u'&':
            return take(Token::Ampersand, u'&', Token::AndAnd);
        case u'|':
            if (peek(1) != u'|') fail("syntax error after '|'", m_line);
            m_pos += 2;
            m_token = Token::OrOr;
            return;
        case u'"':
        case u'\'':
            return readLiteral(c);
        default:
            fail("lexical error", m_line);
    }
    ++m_pos;
}

}  // namespace zintra
