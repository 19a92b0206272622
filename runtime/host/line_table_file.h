// The line table beside an applet file, taken only when it belongs to that applet.
#pragma once

#include <optional>
#include <string>

#include "core/line_table.h"

namespace zintra {

// APPLET.lines when it exists, reads as a line table and names this applet's bytes by their
// hash. Otherwise nothing, and note says why when there was a file to look at (for the debug
// output: a stale or foreign table is not the user's error).
std::optional<LineTable> loadLineTableFor(const std::string& appletPath, std::string& note);

}  // namespace zintra
