// Source loading and the include stack.
#include "compiler/source_files.h"

#include "compiler/lexer.h"
#include "compiler/token.h"
#include "platform/code_page.h"
#include "platform/path_mapping.h"
#include "platform/regular_file.h"

namespace zintra {
namespace {

// A NUL ends the text where it stands: the lexer, the error caret and the include stack all read
// the text as NUL-terminated, so nothing needs cutting off.
std::u16string decodeSource(const std::string& bytes) {
    std::u16string text = decodeSourceText(bytes);
    // A second mark after the one that told the encoding would reach the lexer as a character.
    if (!text.empty() && text[0] == 0xFEFF) text[0] = u' ';
    return text;
}

std::string quotedPath(const std::u16string& path) {
    return "'" + utf16ToUtf8(path) + "'";
}

// A relative include is looked for beside the including file first, then from the current
// folder, as C's quoted includes are. Only a file that cannot be opened there moves the search
// on; one that is found but unreadable is reported as such.
FileRead readInclude(const std::string& mapped, const std::string& includer, std::string& path,
                     std::string& bytes) {
    const std::size_t slash = includer.rfind('/');
    if (!mapped.empty() && mapped.front() != '/' && slash != std::string::npos) {
        path = includer.substr(0, slash + 1) + mapped;
        const FileRead beside = readRegularFile(path, kMaxSourceBytes, bytes);
        if (beside != FileRead::CannotOpen) return beside;
    }
    path = mapped;
    return readRegularFile(path, kMaxSourceBytes, bytes);
}

}  // namespace

// A device or a FIFO is refused as a file that cannot be opened: /dev/zero would fill the memory
// and a FIFO would wait for a writer forever.
SourceText loadSourceFile(const std::string& path) {
    std::string bytes;
    switch (readRegularFile(path, kMaxSourceBytes, bytes)) {
        case FileRead::CannotOpen:
        case FileRead::NotRegular:
            return {false, {}, "Unable to open file"};
        case FileRead::TooLarge:
            return {false, {}, kSourceTooLarge};
        case FileRead::Folder:
        case FileRead::CannotRead:
            return {false, {}, "Unable to read file"};
        case FileRead::Ok:
            break;
    }
    return {true, decodeSource(bytes), {}};
}

// The checks come in the original's order: a missing file is reported before the depth.
void IncludeStack::enter(Lexer& lexer) {
    const std::u16string written = lexer.text();
    std::string path;
    std::string bytes;
    const FileRead read = readInclude(mapPath(written), lexer.fileName(), path, bytes);
    if (read == FileRead::CannotOpen || read == FileRead::NotRegular)
        lexer.fail("Unable to load include file " + quotedPath(written), lexer.tokenLine());
    if (depth() >= kMaxDepth) lexer.fail("only 3 levels of includes allowed", lexer.tokenLine());
    if (read == FileRead::TooLarge)
        lexer.fail("Include file " + quotedPath(written) + " too large (more than 8 MiB)",
                   lexer.tokenLine());
    if (read == FileRead::CannotRead || read == FileRead::Folder)
        lexer.fail("Unable to read include file " + quotedPath(written), lexer.tokenLine());

    auto frame = std::make_unique<Frame>();
    frame->text = decodeSource(bytes);
    frame->savedText = lexer.source();
    frame->savedPosition = lexer.position();
    frame->savedLine = lexer.line();
    frame->savedFileName = lexer.fileName();
    const char16_t* text = frame->text.c_str();
    m_frames.push_back(std::move(frame));
    lexer.restart(text, 0, 1, path);
}

void IncludeStack::leave(Lexer& lexer) {
    Frame& frame = *m_frames.back();
    lexer.restart(frame.savedText, frame.savedPosition, frame.savedLine, frame.savedFileName);
    m_frames.pop_back();
    lexer.setToken(Token::Identifier);
}

}  // namespace zintra
