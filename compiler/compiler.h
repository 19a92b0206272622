// The compile driver: one compile from loading the source to resolving the jumps, the error
// state that the front ends show, and a build that writes the applet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/compile_error.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"

namespace zintra {

enum class CompileStatus {
    Success,
    LoadFailed,     // the source could not be read; loadMessage() says why
    CompileFailed,  // error() holds the first compile error
    WriteFailed,    // the applet file was not written (build only); writeMessage() says why
};

// An object, not global state: a dialog or a test can compile again and again. The tables of a
// compile stay readable until the next one starts.
class Compiler {
  public:
    Compiler();
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Compiles the file; writes nothing.
    CompileStatus compile(const std::string& path);
    // Compiles text already in memory; fileName only names it in errors.
    CompileStatus compileText(std::u16string text, std::string fileName);
    // Compiles and writes the applet to outputPath (see appletPathFor for the usual name).
    CompileStatus build(const std::string& path, const std::string& outputPath);

    bool failed() const { return m_error.has_value(); }
    // The error number: the line, or -1 when none (also when idle).
    int errorNumber() const { return m_error ? m_error->line : kNoLine; }
    // "No Error" when idle, else "Error:(%d) %s".
    std::string errorText() const { return m_error ? m_error->text() : "No Error"; }
    const std::optional<CompileError>& error() const { return m_error; }
    const std::string& loadMessage() const { return m_loadMessage; }
    const std::string& writeMessage() const { return m_writeMessage; }

    const CompileTables& tables() const { return m_tables; }

  private:
    CompileStatus run(const std::string& fileName);
    void cleanUp();

    std::u16string m_mainText;
    CompileTables m_tables;
    Lexer m_lexer;
    std::optional<CompileError> m_error;
    std::string m_loadMessage;
    std::string m_writeMessage;
};

}  // namespace zintra
