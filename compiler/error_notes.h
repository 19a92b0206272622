// Notes that explain a compile error on the command line: the name the compiler did not know,
// and the habits from C that this language does not share.
#pragma once

#include "compiler/compile_error.h"

namespace zintra {

class Lexer;
struct CompileTables;

// Adds the notes that fit the error, looking at the token and the text around it. The lexer must
// still be on the token and the text where the error arose.
void addErrorNotes(CompileError& error, const Lexer& lexer, const CompileTables& tables);

}  // namespace zintra
