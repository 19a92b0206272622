// The one-pass recursive-descent parser: declarations, functions, statements and expressions,
// emitting straight into the code buffer as it reads. Each parse function is named after the
// rule it parses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/code_buffer.h"
#include "compiler/define_table.h"
#include "compiler/lexer.h"
#include "compiler/source_files.h"
#include "compiler/tables.h"
#include "core/line_table.h"

namespace zintra {

// Everything one compile fills; the parser works on it, the applet writer reads it.
struct CompileTables {
    CodeBuffer code;
    ConstantTables constants;
    SymbolTables symbols;
    DefineTable defines;
    IncludeStack includes;
    // Where each address's code comes from and the functions' variables, for the line table
    // written beside the applet.
    LineTable lines;

    void clear();
};

class Parser {
  public:
    Parser(Lexer& lexer, CompileTables& tables);

    // Compiles the text the lexer is on up to its end; for the main text (no include open) it
    // first emits the start sequence and at the end points its Call at main.
    void program();

  private:
    static constexpr int kNoLabel = -1;
    // Statements, the right side of an assignment and parenthesised, subscripted, cast or
    // argument expressions recurse; a bound on their nesting keeps a hostile source from
    // exhausting the stack.
    static constexpr int kMaxNesting = 256;

    // Counts one level of nesting for as long as it lives.
    class Nesting {
      public:
        explicit Nesting(Parser& parser);
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

      private:
        Parser& m_parser;
    };

    // statements and declarations
    void declaration(ValueType type);
    void declarationList(ValueType type, std::u16string name, bool global);
    std::int32_t arraySize();
    void functionDefinition(const std::u16string& name);
    void recordFunction(const std::u16string& name, std::size_t start);
    int parameterList();
    void includeStatement();
    void defineStatement();
    void statement();
    void compoundStatement();
    void ifStatement();
    void whileStatement();
    void doStatement();
    void forStatement();
    void returnStatement();
    void jumpStatement(int label, const char* missingMessage);
    void expressionStatement();

    // expressions
    bool expression();
    void requiredExpression();
    void orExpression();
    void andExpression();
    void comparison();
    void additive();
    void multiplicative();
    void unary();
    void primary();
    void variable(bool local, std::int64_t location);
    void callArguments(int count, const ValueType* types);
    void incrementRewrite(Op globalForm);
    // The code emitted from here on comes from the current token's line.
    void markLine();

    void expect(Token token);
    [[noreturn]] void fail(std::string message) const;
    void advance() { m_lexer.next(); }
    Token token() const { return m_lexer.token(); }

    Lexer& m_lexer;
    CompileTables& m_tables;
    CodeBuffer& m_code;
    int m_breakLabel = kNoLabel;
    int m_continueLabel = kNoLabel;
    int m_returnLabel = kNoLabel;
    int m_depth = 0;
};

}  // namespace zintra
