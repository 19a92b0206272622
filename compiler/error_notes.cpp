// The notes of compile errors. Each rule looks at the error, the token the parser stood on and
// the text around it; the messages themselves stay as the dialog shows them.
#include "compiler/error_notes.h"

#include <string_view>
#include <vector>

#include "compiler/parser.h"
#include "core/builtin_catalogue.h"
#include "platform/code_page.h"

namespace zintra {
namespace {

// The place of the error: the whole text of the file being read and where the token starts.
struct Place {
    // Whole source that the lexer is reading; every helper below scans it by index, so at must
    // stay within its size.
    std::u16string_view text;
    std::size_t at = 0;
    Token token = Token::Identifier;
};

// Any unit at or above 0x80 counts as part of a word, so non-ASCII letters and surrogate halves
// never end a word; only ASCII punctuation and blanks do.
bool isWordUnit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c >= 0x80;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view wordAt(std::u16string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isWordUnit(text[end]))
        ++end;
    return text.substr(at, end - at);
}

// The word just before position at, across blanks; empty when something else comes first.
std::u16string_view wordBefore(std::u16string_view text, std::size_t at) {
    // Blanks are stepped over first, so for "foo  (" with at on '(' the result is "foo"; if a
    // non-word, non-blank unit comes first, begin equals end and the view is empty.
    std::size_t end = at;
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && isWordUnit(text[begin - 1]))
        --begin;
    return text.substr(begin, end - begin);
}

std::size_t skipBlanks(std::u16string_view text, std::size_t i) {
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// Whether "name ( ... ) {" stands somewhere after position from: the definition of a function.
bool definedAfter(std::u16string_view text, std::size_t from, std::u16string_view name) {
    // Matches that are only part of a longer word are skipped. In "f(x); f(a) {" the first match
    // is followed by "(x)" and then ';', so the search goes on and the second match returns true.
    for (std::size_t i = text.find(name, from); i != std::u16string_view::npos;
         i = text.find(name, i + 1)) {
        if ((i > 0 && isWordUnit(text[i - 1])) ||
            (i + name.size() < text.size() && isWordUnit(text[i + name.size()])))
            continue;
        std::size_t j = skipBlanks(text, i + name.size());
        if (j >= text.size() || text[j] != u'(') continue;
        const std::size_t close = text.find(u')', j);
        // Once no ')' follows, no later match can have one either, so the search ends here.
        if (close == std::u16string_view::npos) return false;
        j = skipBlanks(text, close + 1);
        if (j < text.size() && text[j] == u'{') return true;
    }
    return false;
}

// The name before the innermost "(" still open at position at: the function being called.
std::u16string_view calledName(std::u16string_view text, std::size_t at) {
    int depth = 0;
    // Scans backwards, counting the ')' of finished inner calls. For "f(a, g(b), " the ')' of g
    // raises depth and its '(' lowers it, so the '(' of f is met at depth 0 and "f" is returned.
    for (std::size_t i = at; i-- > 0;) {
        if (text[i] == u')') ++depth;
        if (text[i] != u'(') continue;
        if (depth == 0) return wordBefore(text, i);
        --depth;
    }
    return {};
}

// The line of the innermost "{" the text leaves open, or 0. Comments and literals are skipped
// as the lexer skips them.
int unclosedBraceLine(std::u16string_view text) {
    std::vector<int> open;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char16_t d = i + 1 < text.size() ? text[i + 1] : u'\0';
        if (c == u'\n') {
            ++line;
        } else if (c == u'#' || (c == u'/' && (d == u'/' || d == u'$'))) {
            while (i + 1 < text.size() && text[i + 1] != u'\n')
                ++i;
        } else if (c == u'/' && d == u'*') {
            for (i += 2; i < text.size() &&
                         !(text[i] == u'*' && i + 1 < text.size() && text[i + 1] == u'/');
                 ++i)
                if (text[i] == u'\n') ++line;
            // The loop stops on the '*', and this step together with the outer ++i passes the '/'.
            // An unclosed comment leaves i past the end, which also ends the outer loop.
            ++i;
        } else if (c == u'"' || c == u'\'') {
            for (++i; i < text.size() && text[i] != c && text[i] != u'\n'; ++i)
                if (text[i] == u'\\') ++i;
        } else if (c == u'{') {
            open.push_back(line);
        } else if (c == u'}' && !open.empty()) {
            open.pop_back();
        }
    }
    return open.empty() ? 0 : open.back();
}

std::string quoted(std::u16string_view name) {
    return "'" + utf16ToUtf8(name) + "'";
}

int parameterCountOf(std::u16string_view name, const CompileTables& tables) {
    // User functions are checked before built-ins, the same order primary() uses to resolve a
    // call. -1 means neither, and then no note is written.
    if (const int f = tables.symbols.findFunction(name); f >= 0)
        return tables.symbols.function(f).parameterCount;
    if (const int b = findBuiltin(name); b >= 0) return kBuiltins[b].argCount;
    return -1;
}

void undeclaredNotes(CompileError& error, const Place& place) {
    const std::u16string_view name = wordAt(place.text, place.at);
    if (name.empty()) return;
    // The search begins just past the name, so the failing use itself is not counted as a
    // definition.
    if (definedAfter(place.text, place.at + name.size(), name)) {
        error.notes.push_back(quoted(name) +
                              " is defined further down: a function must be defined before its "
                              "first call");
        return;
    }
    error.notes.push_back(quoted(name) +
                          " is no variable, no function defined above it and no built-in");
}

void missingCommaNotes(CompileError& error, const Place& place, const CompileTables& tables) {
    // The parser wanted ',' or ';' but found '=', as in "int x = 5;".
    if (place.token == Token::Assign) {
        error.notes.push_back(
            "a declaration takes no initial value: declare the variable, then assign it in a "
            "statement");
        return;
    }
    if (wordBefore(place.text, place.at) == u"void") {
        error.notes.push_back(
            "'void' is no type here: a function is written without a return type, as 'f()'");
        return;
    }
    // A ')' where a ',' was expected means the call ran out of arguments before its declared
    // count.
    if (place.token == Token::RParen) {
        const std::u16string_view name = calledName(place.text, place.at);
        const int count = parameterCountOf(name, tables);
        if (count >= 0)
            error.notes.push_back("too few arguments: " + quoted(name) + " takes " +
                                  std::to_string(count));
    }
}

void semicolonNotes(CompileError& error, const Place& place) {
    // The range takes every token from StarAssign to PercentAssign in enum order.
    if (place.token < Token::StarAssign || place.token > Token::PercentAssign) return;
    // Takes the operator's two units. For "x *= 2" op is "*=", and the note suggests 'x = x * y'.
    const std::string op = utf16ToUtf8(place.text.substr(place.at, 2));
    error.notes.push_back("'" + op + "' does not exist: write 'x = x " + op.substr(0, 1) + " y'");
}

void confusedNotes(CompileError& error, const Place& place) {
    if (!isTypeKeyword(place.token)) return;
    error.notes.push_back(
        "a declaration after the first statement: variables are declared at the top of the "
        "function body, before its first statement");
}

void endOfFileNotes(CompileError& error, const Place& place) {
    if (place.token != Token::EndOfFile) return;
    const int line = unclosedBraceLine(place.text);
    if (line > 0)
        error.notes.push_back("the file ends before the '}' that closes the '{' of line " +
                              std::to_string(line));
}

}  // namespace

void addErrorNotes(CompileError& error, const Lexer& lexer, const CompileTables& tables) {
    if (!lexer.source()) return;
    const Place place{std::u16string_view(lexer.source()), lexer.tokenStart(), lexer.token()};
    // substr would throw when at lies past the end, so the notes are skipped instead.
    if (place.at > place.text.size()) return;
    if (error.message == "undeclared identifier") undeclaredNotes(error, place);
    if (error.message == ", expected or missing DEFINE value")
        missingCommaNotes(error, place, tables);
    if (error.message == "; expected") semicolonNotes(error, place);
    if (error.message == "confused in expression") confusedNotes(error, place);
    // Runs whatever the message: an end-of-file token under any error can point back to an
    // unclosed brace.
    endOfFileNotes(error, place);
}

}  // namespace zintra
