// Where zncomp finds the programs and files that come with it: beside itself in the build tree,
// under the install prefix once installed.
#pragma once

#include <string>
#include <vector>

namespace zintra {

// The folder of the running program.
std::string runningProgramFolder();

// znrun beside the running program, else the name for a PATH search.
std::string runtimeProgram();

// The compiler dialog's program beside the running program; empty when it is not there.
std::string dialogProgram();

// zncomp beside the running program (the desktop entry for sources starts it), else its name.
std::string compilerProgram();

// Where the user's guide may be, most likely first: the install prefix's documentation folder,
// then the build tree's rendered guide.
std::vector<std::string> userGuideCandidates();

}  // namespace zintra
