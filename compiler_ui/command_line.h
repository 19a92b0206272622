// zncomp's command line: --check, --build, --run and --disasm. Without a command the dialog
// takes over (dialog_start.h).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zintra {

// The program's exit code. Errors go to err as "FILE:LINE: Error:(LINE) MESSAGE".
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Writes the usage text to stream; returns code.
int usage(std::ostream& stream, int code);

}  // namespace zintra
