// The parser's upper half: the program text, declarations, functions, include, define and the
// statements inside a function.
#include <string>

#include "compiler/compile_error.h"
#include "compiler/parser.h"
#include "platform/code_page.h"

namespace zintra {
namespace {

Op zeroConstantOf(ValueType type) {
    switch (type) {
        case ValueType::Int:
            return Op::CInt;
        case ValueType::Char:
            return Op::CChar;
        case ValueType::Float:
            return Op::CFloat;  // entry 0 holds 0.0
        case ValueType::String:
            return Op::CString;  // offset 0 holds the empty string
    }
    return Op::CInt;
}

ValueType valueTypeOf(Token keyword) {
    return static_cast<ValueType>(typeCodeOf(keyword));
}

}  // namespace

void CompileTables::clear() {
    *this = CompileTables{};
}

Parser::Nesting::Nesting(Parser& parser) : m_parser(parser) {
    if (++m_parser.m_depth > kMaxNesting)
        m_parser.fail("nested too deeply: at most 256 levels of statements and expressions");
}

Parser::Parser(Lexer& lexer, CompileTables& tables)
    : m_lexer(lexer), m_tables(tables), m_code(tables.code) {}

// program := { declaration | include-statement | define-statement } end-of-file
void Parser::program() {
    const bool mainText = m_tables.includes.depth() == 0;
    if (mainText) {
        m_code.emit(Op::Call, 0);  // main's address is known only at the end
        m_code.emit(Op::Pop);
        m_code.emit(Op::Halt);
        m_tables.constants.addFloat(0.0f);
        m_tables.constants.addString(u"");
    }
    advance();
    while (token() != Token::EndOfFile) {
        if (token() == Token::Identifier) {
            declaration(ValueType::Int);
        } else if (isTypeKeyword(token())) {
            const ValueType type = valueTypeOf(token());
            advance();
            if (token() != Token::Identifier) fail("missing identifier");
            declaration(type);
        } else if (token() == Token::Include) {
            includeStatement();
        } else if (token() == Token::Define) {
            defineStatement();
        } else {
            fail("Unknown data type");
        }
    }
    if (!mainText) {
        m_tables.includes.leave(m_lexer);
        return;
    }
    const int mainFunction = m_tables.symbols.findFunction(u"main");
    if (mainFunction < 0) m_lexer.fail("file contains no 'main' function", kNoLine);
    m_code.patchCallTarget(
        0, static_cast<std::uint16_t>(m_tables.symbols.function(mainFunction).codeOffset));
}

// declaration := [ type ] identifier ( function-definition | declaration-list )
// A name followed by the end of the text declares nothing.
void Parser::declaration(ValueType type) {
    std::u16string name = m_lexer.text();
    advance();
    if (token() == Token::EndOfFile) return;
    if (token() == Token::LParen) {
        functionDefinition(name);  // the declared return type plays no part
        return;
    }
    declarationList(type, std::move(name), true);
}

// declaration-list := array-size { "," identifier array-size } ";"
// A local's initial value is pushed where it is declared; an array's one push makes as many
// copies as it has elements.
void Parser::declarationList(ValueType type, std::u16string name, bool global) {
    for (;;) {
        const std::int32_t size = arraySize();
        if (global) {
            m_tables.symbols.addGlobal(type, name, size);
        } else {
            m_tables.symbols.addLocal(type, name, size);
            if (size != 0) {
                m_code.emit(Op::CInt, size);
                m_code.emit(Op::Array);
            }
            m_code.emit(zeroConstantOf(type), 0);
        }
        if (token() == Token::Semicolon) {
            advance();
            return;
        }
        expect(Token::Comma);
        if (token() != Token::Identifier) fail("identifier expected");
        name = m_lexer.text();
        advance();
    }
}

// array-size := [ "[" integer-literal "]" ]      (0 when absent: a scalar)
// A negative size (a define can supply one) would lower the cell count under the variables
// declared before it, so it is refused.
std::int32_t Parser::arraySize() {
    if (token() != Token::LBracket) return 0;
    advance();
    if (token() != Token::Integer) fail("constant integer expected");
    const std::int32_t size = m_lexer.intValue();
    if (size < 0) fail("array size below 0");
    advance();
    expect(Token::RBracket);
    return size;
}

// function-definition := "(" parameter-list ")" "{" { type identifier declaration-list }
//                        { statement } "}"
void Parser::functionDefinition(const std::u16string& name) {
    SymbolTables& symbols = m_tables.symbols;
    symbols.clearLocals();
    advance();
    const int parameters = parameterList();
    advance();
    markLine();  // the Link and the locals' initial values
    const std::size_t offset = m_code.length();
    m_code.emit(Op::Link, parameters);
    expect(Token::LBrace);
    symbols.skipSlots(2);  // the return address and the frame link sit between
    while (isTypeKeyword(token())) {
        const ValueType type = valueTypeOf(token());
        advance();
        if (token() != Token::Identifier) fail("identifier expected");
        std::u16string local = m_lexer.text();
        advance();
        declarationList(type, std::move(local), false);
    }
    symbols.registerFunction(name, parameters, offset);  // from here on it can call itself
    m_returnLabel = m_code.newLabel();
    m_code.setArrayFlag(false);
    while (token() != Token::RBrace)
        statement();
    markLine();  // the return at the closing brace
    expect(Token::RBrace);
    m_code.emit(Op::SetRet0);
    m_code.placeLabel(m_returnLabel);
    const std::int64_t locals = symbols.slotCounter() - parameters - 2;
    if (locals != 0) m_code.emit(Op::PopN, locals);
    m_code.emit(Op::UnLink);
    m_code.emit(Op::Ret, parameters);
    recordFunction(name, offset);
}

// The function's code range and its variables with their frame slots, for the line table.
void Parser::recordFunction(const std::u16string& name, std::size_t start) {
    LineTable::Function f{utf16ToUtf8(name),
                          static_cast<std::uint32_t>(start),
                          static_cast<std::uint32_t>(m_code.length()),
                          {}};
    for (const VariableSymbol& v : m_tables.symbols.locals())
        f.locals.push_back({utf16ToUtf8(v.name), v.location, v.size});
    m_tables.lines.functions.push_back(std::move(f));
}

void Parser::markLine() {
    m_tables.lines.markLine(static_cast<std::uint32_t>(m_code.length()), m_lexer.fileName(),
                            m_lexer.tokenLine());
}

// parameter-list := [ type identifier { "," type identifier } ]
// Leaves the ")" as the current token.
int Parser::parameterList() {
    int count = 0;
    if (token() == Token::RParen) return 0;
    for (;;) {
        if (!isTypeKeyword(token())) fail("type expected");
        const ValueType type = valueTypeOf(token());
        advance();
        if (token() != Token::Identifier) fail("identifier expected");
        if (count == SymbolTables::kMaxParameters)
            fail("too many parameters: a function takes at most 11");
        m_tables.symbols.addLocal(type, m_lexer.text(), 0);
        ++count;
        advance();
        if (token() == Token::RParen) return count;
        expect(Token::Comma);
    }
}

// include-statement := "include" string-literal
void Parser::includeStatement() {
    advance();
    if (token() != Token::String) fail("include requires a file name");
    m_tables.includes.enter(m_lexer);
    program();
    advance();
}

// define-statement := "define" identifier value
// The value is recorded as text that the lexer turns back into the same kind of literal:
// string and character literals in their quotes, numbers and define strings as they are.
void Parser::defineStatement() {
    m_lexer.setDefineMode(true);
    advance();
    // The original reports this one a line early.
    if (token() != Token::Identifier)
        m_lexer.fail("define requires a identifier name", m_lexer.line() - 1);
    const std::u16string name = m_lexer.text();
    advance();
    std::u16string value = m_lexer.text();
    if (token() == Token::String && !m_lexer.isDefineString()) value = u'"' + value + u'"';
    if (token() == Token::Character) value = u'\'' + value + u'\'';
    m_tables.defines.add(name, value);
    advance();
    m_lexer.setDefineMode(false);
}

// statement := compound | if | while | do | for | return | break | continue | ";"
//            | expression ";"
// A stray ";" after a statement is skipped. A loop's labels hold only inside it.
void Parser::statement() {
    const Nesting nesting(*this);
    markLine();
    const int savedBreak = m_breakLabel;
    const int savedContinue = m_continueLabel;
    switch (token()) {
        case Token::LBrace:
            compoundStatement();
            break;
        case Token::If:
            ifStatement();
            break;
        case Token::While:
            whileStatement();
            break;
        case Token::Do:
            doStatement();
            break;
        case Token::For:
            forStatement();
            break;
        case Token::Return:
            returnStatement();
            break;
        case Token::Break:
            jumpStatement(m_breakLabel, "break without loop");
            break;
        case Token::Continue:
            jumpStatement(m_continueLabel, "continue without loop");
            break;
        case Token::Semicolon:
            advance();
            break;
        default:
            expressionStatement();
            break;
    }
    if (token() == Token::Semicolon) advance();
    m_breakLabel = savedBreak;
    m_continueLabel = savedContinue;
}

// compound := "{" { statement } "}"
void Parser::compoundStatement() {
    advance();
    while (token() != Token::RBrace)
        statement();
    expect(Token::RBrace);
}

// if := "if" "(" expression ")" statement [ "else" statement ]
void Parser::ifStatement() {
    const int otherwise = m_code.newLabel();
    const int end = m_code.newLabel();
    advance();
    expect(Token::LParen);
    requiredExpression();
    expect(Token::RParen);
    m_code.emit(Op::JmpZ, otherwise);
    statement();
    if (token() == Token::Else) {
        advance();
        m_code.emit(Op::Jmp, end);
        m_code.placeLabel(otherwise);
        statement();
    } else {
        m_code.placeLabel(otherwise);
    }
    m_code.placeLabel(end);
}

// while := "while" "(" expression ")" statement
void Parser::whileStatement() {
    const int top = m_code.newLabel();
    const int end = m_code.newLabel();
    advance();
    expect(Token::LParen);
    m_code.placeLabel(top);
    requiredExpression();
    expect(Token::RParen);
    m_code.emit(Op::JmpZ, end);
    m_breakLabel = end;
    m_continueLabel = top;
    statement();
    m_code.emit(Op::Jmp, top);
    m_code.placeLabel(end);
}

// do := "do" statement "while" "(" expression ")"
// continue goes back to the body's start, not to the condition.
void Parser::doStatement() {
    const int top = m_code.newLabel();
    const int end = m_code.newLabel();
    advance();
    m_code.placeLabel(top);
    m_breakLabel = end;
    m_continueLabel = top;
    statement();
    expect(Token::While);
    expect(Token::LParen);
    requiredExpression();
    m_code.emit(Op::JmpNZ, top);
    expect(Token::RParen);
    m_code.placeLabel(end);
}

// for := "for" "(" [ expression ] ";" [ expression ] ";" [ expression ] ")" statement
// The step is compiled before the body and jumped around; no condition loops for ever.
void Parser::forStatement() {
    const int condition = m_code.newLabel();
    const int step = m_code.newLabel();
    const int body = m_code.newLabel();
    const int end = m_code.newLabel();
    advance();
    expect(Token::LParen);
    if (expression()) m_code.emit(Op::Pop);
    expect(Token::Semicolon);
    m_code.placeLabel(condition);
    const bool tested = expression();
    expect(Token::Semicolon);
    if (tested) m_code.emit(Op::JmpZ, end);
    m_code.emit(Op::Jmp, body);
    m_code.placeLabel(step);
    if (expression()) m_code.emit(Op::Pop);
    m_code.emit(Op::Jmp, condition);
    expect(Token::RParen);
    m_code.placeLabel(body);
    m_breakLabel = end;
    m_continueLabel = step;
    statement();
    m_code.emit(Op::Jmp, step);
    m_code.placeLabel(end);
}

// return := "return" [ expression ] ";"
void Parser::returnStatement() {
    advance();
    m_code.emit(expression() ? Op::SetRet : Op::SetRet0);
    m_code.emit(Op::Jmp, m_returnLabel);
    expect(Token::Semicolon);
}

// break := "break" ";"        continue := "continue" ";"
void Parser::jumpStatement(int label, const char* missingMessage) {
    if (label == kNoLabel) fail(missingMessage);
    advance();
    m_code.emit(Op::Jmp, label);
    expect(Token::Semicolon);
}

// expression-statement := expression ";"      (its value is discarded)
void Parser::expressionStatement() {
    if (expression()) m_code.emit(Op::Pop);
    expect(Token::Semicolon);
}

}  // namespace zintra
