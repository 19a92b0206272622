// The compile driver.
#include "compiler/compiler.h"

#include <utility>

#include "compiler/applet_writer.h"
#include "compiler/error_notes.h"
#include "compiler/error_report.h"
#include "compiler/source_files.h"
#include "platform/debug_output.h"

namespace zintra {
namespace {

// Each of these lines is written as two outputs: the text, then the newline.
void debugLine(std::string_view text) {
    debugOutput(text);
    debugOutput("\n");
}

}  // namespace

Compiler::Compiler() : m_lexer(m_tables.defines) {}

CompileStatus Compiler::compile(const std::string& path) {
    m_error.reset();
    m_loadMessage.clear();
    SourceText source = loadSourceFile(path);
    if (!source.ok) {
        m_loadMessage = std::move(source.message);
        debugLine("fail to load file");
        return CompileStatus::LoadFailed;
    }
    debugLine("load file ->" + path);
    m_mainText = std::move(source.text);
    return run(path);
}

CompileStatus Compiler::compileText(std::u16string text, std::string fileName) {
    m_error.reset();
    m_loadMessage.clear();
    m_mainText = std::move(text);
    // The text ends at its first NUL, as a loaded file does.
    const std::size_t nul = m_mainText.find(char16_t{0});
    if (nul != std::u16string::npos) m_mainText.resize(nul);
    return run(fileName);
}

// Fresh tables for every compile; the previous compile's are released here.
CompileStatus Compiler::run(const std::string& fileName) {
    m_tables.clear();
    debugLine("allocated memory");
    m_lexer.reset();
    m_lexer.restart(m_mainText.c_str(), 0, 1, fileName);
    debugLine("start compiling -");
    try {
        Parser parser(m_lexer, m_tables);
        parser.program();
    } catch (CompileError& e) {
        m_error = std::move(e);
    } catch (TableLimit& e) {
        // A table knows no position: the error stands at the token being compiled.
        m_error = CompileError{m_lexer.fileName(), m_lexer.tokenLine(), std::move(e.message)};
        placeCaret(*m_error, m_lexer.source(), m_lexer.tokenStart());
    }
    if (m_error) {
        addErrorNotes(*m_error, m_lexer, m_tables);
        cleanUp();
        return CompileStatus::CompileFailed;
    }
    debugLine("the end ------");
    m_tables.code.fixUpLabels();
    cleanUp();
    return CompileStatus::Success;
}

// Back to idle, on the error path as well as at a normal end.
void Compiler::cleanUp() {
    m_lexer.restart(m_mainText.c_str(), 0, 1, m_lexer.fileName());
    m_lexer.reset();
    debugOutput("\nfree memory\n");
    m_tables.includes.clear();
}

CompileStatus Compiler::build(const std::string& path, const std::string& outputPath) {
    m_writeMessage.clear();
    const CompileStatus status = compile(path);
    if (status != CompileStatus::Success) return status;
    const std::vector<std::uint8_t> applet = encodeApplet(m_tables, currentLocalTime());
    switch (writeAppletFile(outputPath, applet, path)) {
        case AppletWrite::Written:
            return CompileStatus::Success;
        case AppletWrite::NotRegularFile:
            m_writeMessage = "not a regular file; the applet is not written over it";
            break;
        case AppletWrite::SourceFile:
            m_writeMessage = "is the source file; the applet is not written over it";
            break;
        case AppletWrite::Failed:
            m_writeMessage = "cannot write the applet";
            break;
    }
    return CompileStatus::WriteFailed;
}

}  // namespace zintra
