// The lexer: turns the source text into tokens one at a time, skipping comments, counting lines
// and replacing defined names by their values as it reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/define_table.h"
#include "compiler/token.h"

namespace zintra {

class Lexer {
  public:
    explicit Lexer(const DefineTable& defines) : m_defines(defines) {}

    // Reads from text (NUL-terminated, kept alive by the caller) at pos, counting from line.
    // The file name is only for error messages.
    void restart(const char16_t* text, std::size_t pos, int line, std::string fileName);
    // Back to the idle state between compiles: line 1, token 0.
    void reset();

    // Advances past the current token. Throws CompileError on a lexical error.
    void next();

    Token token() const { return m_token; }
    // Leaving an include file: anything but end of file, so that the next call reads on.
    void setToken(Token t) { m_token = t; }
    const std::u16string& text() const { return m_text; }
    std::int32_t intValue() const { return m_intValue; }
    float floatValue() const { return m_floatValue; }
    int tokenLine() const { return m_tokenLine; }
    // Where the current token starts in source().
    std::size_t tokenStart() const { return m_tokenStart; }
    int line() const { return m_line; }
    const char16_t* source() const { return m_source; }
    std::size_t position() const { return m_pos; }
    const std::string& fileName() const { return m_fileName; }

    // While on, a '-' followed by letters, digits, '_' or '-' is one string token: the way a
    // define can have a negative number as its value.
    void setDefineMode(bool on) { m_defineMode = on; }
    // The current token is such a define string (its text is the bare characters).
    bool isDefineString() const { return m_isDefineString; }

    // Throws the error with the source line and a caret: at the current token when the line is
    // the token's, else at the reading position.
    [[noreturn]] void fail(std::string message, int line) const;

  private:
    static constexpr std::size_t kWordLimit = 32;      // identifiers and numbers, with the NUL
    static constexpr std::size_t kLiteralLimit = 256;  // literals and define strings

    char16_t peek(std::size_t ahead = 0) const;
    void skipSpaceAndComments();
    bool skipComment();
    void readDefineString();
    void readWord();
    bool expandDefine(std::u16string_view word);
    void readNumber();
    void readLiteral(char16_t quote);
    bool readEscape();
    void readOperator(char16_t c);
    void take(Token single, char16_t second, Token pair);

    const DefineTable& m_defines;
    const char16_t* m_source = u"";
    std::size_t m_pos = 0;
    int m_line = 1;
    std::string m_fileName;

    Token m_token = Token::Identifier;
    std::u16string m_text;
    std::int32_t m_intValue = 0;
    float m_floatValue = 0;
    int m_tokenLine = 1;
    std::size_t m_tokenStart = 0;
    bool m_defineMode = false;
    bool m_isDefineString = false;
};

// A number text as the lexer converts it: hexadecimal after "0x", else decimal digits up to the
// first other character; wraps around modulo 2^32. A leading sign is applied.
std::int32_t convertInteger(std::u16string_view text);
// The longest valid decimal floating-point prefix, rounded to single precision; sign applied.
float convertFloat(std::u16string_view text);

}  // namespace zintra
