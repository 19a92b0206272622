// znrun FILE.zn: the source compiled in memory; nothing is written beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/line_table.h"

namespace zintra {

struct SourceApplet {
    bool ok = false;
    std::vector<std::uint8_t> applet;  // the applet's bytes, as zncomp --build would write them
    LineTable lines;                   // and the line table it would write beside them
    std::string report;                // otherwise what zncomp prints: the error and its context
};

SourceApplet compileSource(const std::string& path);

}  // namespace zintra
