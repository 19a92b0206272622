// The split of the built-ins between the plain libraries, which a console run uses without the
// GUI toolkit, and the window libraries: one table each, and together the window runtime's.
#include <gtest/gtest.h>

#include <string>

#include "runtime/lib/libraries.h"
#include "runtime/lib/plain_libraries.h"

namespace zintra {
namespace {

// Every row is bound by exactly one side, with the handler the window runtime binds, so a
// library registered on both sides, or on neither, shows here.
TEST(PlainLibraries, AndTheWindowLibrariesSplitTheWindowRuntimesTable) {
    const HandlerTable full = makeHandlerTable();
    const HandlerTable plain = makePlainHandlerTable();
    HandlerTable window{};
    registerWindowBuiltins(window);
    for (int row = 0; row < kBuiltinCount; ++row) {
        SCOPED_TRACE(std::string(kBuiltins[static_cast<std::size_t>(row)].name));
        const auto i = static_cast<std::size_t>(row);
        EXPECT_FALSE(plain[i] && window[i]);
        EXPECT_EQ(full[i], plain[i] ? plain[i] : window[i]);
    }
}

TEST(PlainLibraries, LeaveOutWhatNeedsTheWindowAndKeepTheRest) {
    const HandlerTable plain = makePlainHandlerTable();
    const int window[] = {builtinIndex("clearg"),           builtinIndex("setpixel"),
                          builtinIndex("addbutton"),        builtinIndex("OpenFileDlg"),
                          builtinIndex("BuildUserMenuBar"), builtinIndex("menu_on"),
                          builtinIndex("recentdoc")};
    for (int row : window)
        EXPECT_FALSE(plain[static_cast<std::size_t>(row)])
            << kBuiltins[static_cast<std::size_t>(row)].name;
    const int plainRows[] = {builtinIndex("puts"),   builtinIndex("gets"),
                             builtinIndex("strlen"), builtinIndex("settimer"),
                             builtinIndex("event"),  builtinIndex("quit"),
                             builtinIndex("alert"),  builtinIndex("showconsole")};
    for (int row : plainRows)
        EXPECT_TRUE(plain[static_cast<std::size_t>(row)])
            << kBuiltins[static_cast<std::size_t>(row)].name;
}

}  // namespace
}  // namespace zintra
