// Generates a large valid source program for the compile-speed benchmark.
#pragma once

#include <string>

namespace zintra {

// A program of exactly `lines` lines: functions with loops, calls, literals and arrays as many
// as the 64 KiB code limit allows (about one line in eight), the rest global declarations and
// comments, as a long program of this language looks.
std::string generateProgram(int lines);

}  // namespace zintra
