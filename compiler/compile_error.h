// The one error type of a compile: where it happened (file and line) and what went wrong.
#pragma once

#include <string>

namespace zintra {

// Errors that have no source line ("file contains no 'main' function") carry this number.
inline constexpr int kNoLine = -1;

struct CompileError {
    std::string file;  // the file being read when the error arose (an included file names itself)
    int line = kNoLine;
    std::string message;  // UTF-8

    // "Error:(%d) %s", the text the dialog and the command line show.
    std::string text() const { return "Error:(" + std::to_string(line) + ") " + message; }
};

// Raised by a table that reaches a limit of the applet format. The tables know no source
// position; the compiler turns this into a CompileError at the token being compiled.
struct TableLimit {
    std::string message;
};

}  // namespace zintra
