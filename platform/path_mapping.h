// How a path written by an applet or an include statement becomes a path on this system.
#pragma once

#include <string>
#include <string_view>

namespace zintra {

// Every '\' becomes '/'; a path that starts with a separator goes under the device root
// (ZINTRA_ROOT, default "/"); any other path is used as it is. A convenience, not a sandbox.
std::string mapPath(std::u16string_view path);
std::string mapPath(std::string_view utf8Path);

}  // namespace zintra
