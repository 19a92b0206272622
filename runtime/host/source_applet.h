// znrun FILE.zn: the source compiled in memory; nothing is written beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zintra {

struct SourceApplet {
    bool ok = false;
    std::vector<std::uint8_t> applet;  // the applet's bytes, as zncomp --build would write them
    std::string report;                // otherwise what zncomp prints: the error and its context
};

SourceApplet compileSource(const std::string& path);

}  // namespace zintra
