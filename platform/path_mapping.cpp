// The one path mapping both programs use.
#include "platform/path_mapping.h"

#include <algorithm>
#include <cstdlib>

#include "platform/code_page.h"

namespace zintra {

std::string mapPath(std::string_view utf8Path) {
    std::string path(utf8Path);
    std::replace(path.begin(), path.end(), '\\', '/');
    // Empty and relative paths return after only the separator swap.
    if (path.empty() || path.front() != '/') return path;
    const char* rootVar = std::getenv("ZINTRA_ROOT");
    std::string root = rootVar && *rootVar ? rootVar : "/";
    // Trailing separators on the root are trimmed so "/srv/dev/" and "/a" join as "/srv/dev/a"; a
    // root of only slashes shrinks to "/" and leaves the path unchanged.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root == "/") return path;
    return root + path;
}

std::string mapPath(std::u16string_view path) {
    return mapPath(utf16ToUtf8(path));
}

}  // namespace zintra
