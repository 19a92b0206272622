// The language's keywords and their tokens: the lexer matches words against this table, and the
// editor-syntax generator writes it out, so an editor highlights exactly what the compiler reads.
#pragma once

#include <array>
#include <string_view>

#include "compiler/token.h"

namespace zintra {

struct Keyword {
    std::u16string_view word;
    Token token;
};

// In the original's order; the order matters to no one but keeps the table recognisable.
inline constexpr std::array<Keyword, 15> kKeywords = {{
    {u"if", Token::If},
    {u"else", Token::Else},
    {u"for", Token::For},
    {u"while", Token::While},
    {u"do", Token::Do},
    {u"return", Token::Return},
    {u"break", Token::Break},
    {u"continue", Token::Continue},
    {u"static", Token::Static},
    {u"string", Token::StringType},
    {u"int", Token::Int},
    {u"float", Token::FloatType},
    {u"char", Token::Char},
    {u"include", Token::Include},
    {u"define", Token::Define},
}};

}  // namespace zintra
