// The parser's lower half: expressions, one function per precedence level from the loosest
// (assignment) to the tightest (primary). Assignment and increment are decided after the fact,
// by taking back the variable load just emitted.
#include "compiler/compile_error.h"
#include "compiler/parser.h"
#include "core/builtin_catalogue.h"

namespace zintra {
namespace {

// ToInt, ToChar, ToFloat, ToString follow the type codes.
Op conversionTo(ValueType type) {
    return static_cast<Op>(static_cast<int>(Op::ToInt) + static_cast<int>(type));
}

// The opcode of a comparison or multiplicative operator is its token code minus 5.
Op operatorOpcode(Token t) {
    return static_cast<Op>(static_cast<int>(t) - 5);
}

}  // namespace

void Parser::expect(Token expected) {
    if (token() == expected) {
        advance();
        return;
    }
    switch (expected) {
        case Token::RParen:
            fail(") expected");
        case Token::RBracket:
            fail("] expected");
        case Token::Semicolon:
            fail("; expected");
        case Token::Comma:
            fail(", expected or missing DEFINE value");
        default:
            fail("syntax error ");
    }
}

void Parser::fail(std::string message) const {
    m_lexer.fail(std::move(message), m_lexer.tokenLine());
}

// expression := [ or-expression [ "=" expression ] ]
// Nothing is compiled before ",", ")", ";" or "]"; the answer tells whether anything was.
bool Parser::expression() {
    switch (token()) {
        case Token::Comma:
        case Token::RParen:
        case Token::Semicolon:
        case Token::RBracket:
            return false;
        default:
            break;
    }
    orExpression();
    if (token() != Token::Assign) return true;
    if (!m_code.lastIsVariableLoad()) fail("illegal assignment");
    const bool element = m_code.arrayFlag();
    std::uint16_t operand = 0;
    const Op load = m_code.takeBackLoad(operand);
    if (element) m_code.takeBackArrayPrefix();  // the index computed before it stays
    advance();
    // "x = x = x = ..." emits nothing on the way down (each load is taken back), so only this
    // count keeps a long chain from exhausting the stack.
    const Nesting nesting(*this);
    requiredExpression();
    if (element) {
        // The value lies above the index; the swap brings the index up for Array to take.
        m_code.emit(Op::SwapTEXT);
        m_code.emit(Op::Array);
    }
    m_code.emit(load == Op::GetG ? Op::SetG : Op::SetL, operand);
    return true;
}

void Parser::requiredExpression() {
    if (!expression()) fail("expression required");
}

// or-expression := and-expression { "||" and-expression }      (both sides always run)
void Parser::orExpression() {
    andExpression();
    while (token() == Token::OrOr) {
        advance();
        andExpression();
        m_code.emit(Op::Or);
    }
}

// and-expression := comparison { "&&" comparison }
void Parser::andExpression() {
    comparison();
    while (token() == Token::AndAnd) {
        advance();
        comparison();
        m_code.emit(Op::And);
    }
}

// comparison := additive [ ( "==" | "!=" | "<" | "<=" | ">" | ">=" ) additive ]
// Only one: a second comparison operator ends the expression.
void Parser::comparison() {
    additive();
    const Token t = token();
    if (t >= Token::EqEq && t <= Token::GreaterEq) {
        advance();
        additive();
        m_code.emit(operatorOpcode(t));
    }
}

// additive := multiplicative { ( "+" | "-" ) multiplicative }
void Parser::additive() {
    multiplicative();
    while (token() == Token::Plus || token() == Token::Minus) {
        const Op op = token() == Token::Plus ? Op::Add : Op::Sub;
        advance();
        multiplicative();
        m_code.emit(op);
    }
}

// multiplicative := unary { ( "*" | "/" | "%" ) unary }
void Parser::multiplicative() {
    unary();
    while (token() == Token::Star || token() == Token::Slash || token() == Token::Percent) {
        const Op op = operatorOpcode(token());
        advance();
        unary();
        m_code.emit(op);
    }
}

// unary := ( "-" | "!" | "++" | "--" ) primary | primary [ "++" | "--" ]
// The operand of a prefix operator is a primary, so "- -x" is refused.
void Parser::unary() {
    switch (token()) {
        case Token::Minus:
            advance();
            primary();
            m_code.emit(Op::Neg);
            return;
        case Token::Bang:
            advance();
            primary();
            m_code.emit(Op::Not);
            return;
        case Token::PlusPlus:
            advance();
            primary();
            incrementRewrite(Op::IncGA);
            return;
        case Token::MinusMinus:
            advance();
            primary();
            incrementRewrite(Op::DecGA);
            return;
        default:
            break;
    }
    primary();
    if (token() == Token::PlusPlus) {
        incrementRewrite(Op::IncGB);
        advance();
    } else if (token() == Token::MinusMinus) {
        incrementRewrite(Op::DecGB);
        advance();
    }
}

// Replaces the load just emitted by the increment form of the same cell; the local forms
// follow the global ones by 2. An Array prefix before the load stays and applies to it.
void Parser::incrementRewrite(Op globalForm) {
    if (!m_code.lastIsVariableLoad()) fail("attempt to inc/dec constant");
    std::uint16_t operand = 0;
    const Op load = m_code.takeBackLoad(operand);
    const int form = static_cast<int>(globalForm) + (load == Op::GetL ? 2 : 0);
    m_code.emit(static_cast<Op>(form), operand);
}

// primary := identifier [ "[" expression "]" ] | identifier "(" arguments ")"
//          | string | integer | float | character | "(" type ")" unary | "(" expression ")"
// A name is looked up among the locals, the globals, the functions and the built-ins, in this
// order, so each hides the ones after it.
void Parser::primary() {
    const Nesting nesting(*this);
    switch (token()) {
        case Token::Identifier: {
            const std::u16string& name = m_lexer.text();
            const SymbolTables& symbols = m_tables.symbols;
            if (const std::int64_t slot = symbols.findLocal(name); slot >= 0) {
                advance();
                variable(true, slot);
            } else if (const std::int64_t cell = symbols.findGlobal(name); cell >= 0) {
                advance();
                variable(false, cell);
            } else if (const int f = symbols.findFunction(name); f >= 0) {
                const FunctionSymbol& function = symbols.function(f);
                advance();
                expect(Token::LParen);
                callArguments(function.parameterCount, function.parameterTypes.data());
                expect(Token::RParen);
                m_code.emit(Op::Call, static_cast<std::int64_t>(function.codeOffset));
            } else if (const int b = findBuiltin(std::u16string_view(name)); b >= 0) {
                advance();
                expect(Token::LParen);
                callArguments(kBuiltins[b].argCount, kBuiltins[b].argTypes.data());
                expect(Token::RParen);
                m_code.emit(Op::CallBI, b);
            } else {
                fail("undeclared identifier");
            }
            return;
        }
        case Token::String:
            m_code.emit(Op::CString, m_tables.constants.addString(m_lexer.text()));
            advance();
            return;
        case Token::Integer:
            m_code.emit(Op::CInt, m_lexer.intValue());
            advance();
            return;
        case Token::Float:
            m_code.emit(Op::CFloat, m_tables.constants.addFloat(m_lexer.floatValue()));
            advance();
            return;
        case Token::Character: {
            const std::u16string& text = m_lexer.text();
            m_code.emit(Op::CChar, text.empty() ? 0 : text[0] & 0xFF);
            advance();
            return;
        }
        case Token::LParen:
            advance();
            if (isTypeKeyword(token())) {
                const Op conversion = conversionTo(static_cast<ValueType>(typeCodeOf(token())));
                advance();
                expect(Token::RParen);
                unary();
                m_code.emit(conversion);
                return;
            }
            expression();
            expect(Token::RParen);
            return;
        default:
            fail("confused in expression");
    }
}

// A variable's load, with its index first when subscripted. Neither the index nor whether the
// variable is an array is checked.
void Parser::variable(bool local, std::int64_t location) {
    bool subscript = false;
    if (token() == Token::LBracket) {
        advance();
        requiredExpression();
        expect(Token::RBracket);
        m_code.emit(Op::Array);
        subscript = true;
    }
    m_code.emit(local ? Op::GetL : Op::GetG, location);
    if (subscript) m_code.setArrayFlag(true);
}

// arguments := expression { "," expression }, exactly as many as declared, each converted to
// its declared type.
void Parser::callArguments(int count, const ValueType* types) {
    for (int i = 0; i < count; ++i) {
        if (!expression()) fail("too few parameters");
        m_code.emit(conversionTo(types[i]));
        if (i < count - 1) expect(Token::Comma);
    }
}

}  // namespace zintra
