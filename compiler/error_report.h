// A compile error as the command line prints it: the line the dialog also shows, then the source
// line with a caret under the place of the error, then the notes.
#pragma once

#include <cstddef>
#include <string>

#include "compiler/compile_error.h"

namespace zintra {

// Records the line of text (NUL-terminated) that holds position at, and the caret's column in it.
// A position on an empty last line (the end of the file) gets neither.
void placeCaret(CompileError& error, const char16_t* text, std::size_t at);

// "FILE:LINE: Error:(LINE) MESSAGE\n" ("FILE: Error:(-1) MESSAGE\n" without a line), then the
// source line, the caret line and one "note: " line per note.
std::string commandLineReport(const CompileError& error);

}  // namespace zintra
