// zncomp's command line: --check, --build, --run and --disasm. The dialog comes later and
// takes over when no command is given.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zintra {

// The program's exit code. Errors go to err as "FILE:LINE: Error:(LINE) MESSAGE".
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// znrun beside the running zncomp, else the name for a PATH search.
std::string runtimeProgram();

}  // namespace zintra
