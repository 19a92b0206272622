// Source loading: reading a source file into wide text, and the stack of open include files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zintra {

class Lexer;

struct SourceText {
    bool ok = false;
    std::u16string text;  // without a leading byte-order mark
    std::string message;  // "Unable to open file", "Unable to read file" or kSourceTooLarge
};

// The code of an applet is at most 64 KiB; a source many times that size cannot compile, and
// reading one of any size would only spend memory and time.
inline constexpr std::size_t kMaxSourceBytes = 8u * 1024 * 1024;
inline constexpr const char* kSourceTooLarge = "Source file too large (more than 8 MiB)";

// Only a regular file is read; anything else is "Unable to open file".
// UTF-16LE with its mark, else UTF-8 (with or without a mark), else the single-byte code page.
// The text is read up to its first NUL character; what follows is kept but never read.
SourceText loadSourceFile(const std::string& path);

class IncludeStack {
  public:
    // An include file that includes itself stops at the fourth level.
    static constexpr int kMaxDepth = 3;

    // Switches the lexer to the file named by the current string token (its path mapped as
    // every path an applet names; a relative one looked for beside the including file first).
    // Throws CompileError at the token's line when the file cannot be opened or read, or when three
    // files are already open.
    void enter(Lexer& lexer);
    // Back to the includer, just after its string token.
    void leave(Lexer& lexer);

    int depth() const { return static_cast<int>(m_frames.size()); }
    void clear() { m_frames.clear(); }

  private:
    struct Frame {
        std::u16string text;
        const char16_t* savedText = nullptr;  // the includer's, which outlives this frame
        std::size_t savedPosition = 0;
        int savedLine = 1;
        std::string savedFileName;
    };
    std::vector<std::unique_ptr<Frame>> m_frames;
};

}  // namespace zintra
