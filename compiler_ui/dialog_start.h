// zncomp without a command opens the compiler dialog, a program of its own, so that the
// command-line modes never load a window library.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zintra {

// No argument, or one that is not an option (the source path the desktop passes).
bool opensDialog(const std::vector<std::string>& args);

// Replaces this process with the dialog's program, handing on the arguments; returns only when
// that cannot be done, with the exit code to end with.
int openDialog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zintra
