// Token codes of the lexer. The numbers are fixed: the opcode of a comparison or multiplicative
// operator is its token code minus 5.
#pragma once

namespace zintra {

enum class Token : int {
    Identifier = 0,
    String = 1,
    Integer = 2,
    Float = 3,
    Character = 4,
    Static = 5,
    Int = 6,
    Char = 7,
    FloatType = 8,
    StringType = 9,
    If = 10,
    Else = 11,
    For = 12,
    While = 13,
    Do = 14,
    Return = 15,
    Break = 16,
    Continue = 17,
    LParen = 18,
    RParen = 19,
    LBrace = 20,
    RBrace = 21,
    LBracket = 22,
    RBracket = 23,
    Semicolon = 24,
    Comma = 25,
    Minus = 26,
    Plus = 27,
    Star = 28,
    Slash = 29,
    Percent = 30,
    Ampersand = 31,
    AndAnd = 32,
    OrOr = 33,
    Bang = 34,
    EqEq = 35,
    NotEq = 36,
    Less = 37,
    LessEq = 38,
    Greater = 39,
    GreaterEq = 40,
    Assign = 41,
    StarAssign = 42,
    PlusAssign = 43,
    MinusAssign = 44,
    SlashAssign = 45,
    PercentAssign = 46,
    PlusPlus = 47,
    MinusMinus = 48,
    EndOfFile = 49,
    Include = 50,
    Define = 51,
};

// int, char, float and string; their type codes are 0 to 3 in this order.
constexpr bool isTypeKeyword(Token t) {
    return t >= Token::Int && t <= Token::StringType;
}
constexpr int typeCodeOf(Token t) {
    return static_cast<int>(t) - static_cast<int>(Token::Int);
}

}  // namespace zintra
