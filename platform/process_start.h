// Starting programs without a shell: the parameters of a command split into words, and a
// detached start that never leaves a zombie behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zintra {

// Splits a parameter text into words as a shell would, without interpreting anything: blanks
// separate words; '...' keeps its text as it is; "..." keeps its text, a backslash in it
// escaping only '"' and '\'; outside quotes a backslash escapes only a blank, a quote or a
// backslash, and stays as it is before any other character, so that a path such as
// \My Documents\a.txt written in quotes keeps its backslashes. No variable, pattern or command
// is ever expanded.
std::vector<std::string> splitWords(std::string_view text);

// Starts program (a path, or a name looked up on PATH when it has no '/') with the arguments,
// without a shell and without waiting for it; its exit is collected in the background. False
// when it could not be started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace zintra
