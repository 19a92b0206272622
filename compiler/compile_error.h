// The one error type of a compile: where it happened (file and line) and what went wrong.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zintra {

// Errors that have no source line ("file contains no 'main' function") carry this number.
inline constexpr int kNoLine = -1;

struct CompileError {
    CompileError() = default;
    CompileError(std::string inFile, int atLine, std::string text)
        : file(std::move(inFile)), line(atLine), message(std::move(text)) {}

    std::string file;  // the file being read when the error arose (an included file names itself)
    int line = kNoLine;
    std::string message;  // UTF-8
    // For the command line only (the dialog shows text() alone): the source line that holds the
    // error as UTF-8, the caret's column in it counted in UTF-16 units (-1: no caret), and
    // notes on what the compiler saw.
    std::string sourceLine;
    int column = -1;
    std::vector<std::string> notes;

    // "Error:(%d) %s", the text the dialog and the command line show.
    std::string text() const { return "Error:(" + std::to_string(line) + ") " + message; }
};

// Raised by a table that reaches a limit of the applet format. The tables know no source
// position; the compiler turns this into a CompileError at the token being compiled.
struct TableLimit {
    std::string message;
};

}  // namespace zintra
