// The path mapping shared by applets' paths and include statements.
#include "platform/path_mapping.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zintra {
namespace {

// The cases show four rules. Backslashes become slashes. A path that starts with either separator
// goes under the root. A relative path stays relative. A root that is unset, empty or "/" gives a
// plain leading slash, and a trailing slash on the root is not doubled.
TEST(PathMapping, Table) {
    const struct {
        const char* root;  // null: unset
        std::u16string path;
        std::string mapped;
    } cases[] = {
        {nullptr, u"\\My Documents\\a.txt", "/My Documents/a.txt"},
        {"/", u"\\x", "/x"},
        {"/srv/device", u"\\My Documents\\a.txt", "/srv/device/My Documents/a.txt"},
        {"/srv/device/", u"/etc/x", "/srv/device/etc/x"},
        {"/srv/device", u"relative\\b.zn", "relative/b.zn"},
        {"/srv/device", u"", ""},
        {"", u"\\y", "/y"},
    };
    for (const auto& c : cases) {
        if (c.root)
            setenv("ZINTRA_ROOT", c.root, 1);
        else
            unsetenv("ZINTRA_ROOT");
        EXPECT_EQ(mapPath(c.path), c.mapped);
    }
    // The variable is unset again so that later tests in the same process do not inherit the last
    // case's root.
    unsetenv("ZINTRA_ROOT");
}

}  // namespace
}  // namespace zintra
