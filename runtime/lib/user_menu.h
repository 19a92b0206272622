// The User menu built-ins: the applet's own commands in the menu bar's User menu, built from one
// menu text, and the whole menu bar shown or hidden.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine/builtin_call.h"

namespace zintra {

class GuiHost;

struct UserMenuItem {
    bool separator = false;
    std::u16string label;  // as written; '&' marks the mnemonic
    std::int32_t id = 0;
};

// Only this much of a menu text takes part.
inline constexpr std::size_t kUserMenuTextLimit = 255;

// The items of a menu text: tokens separated by runs of '^', '|', ',', TAB and LF, taken
// in pairs of label and identifier (decimal, with sign; no digits read as 0). A label starting
// with "---" is a separator line; a label left without identifier is dropped.
std::vector<UserMenuItem> parseUserMenu(std::u16string_view text);

// On the UI thread: inserts the items before the placeholder "None", removes it and shows the
// menu bar. Without the placeholder (a second build) the first insertion is refused and the
// menu stays as it is.
void buildUserMenu(GuiHost& gui, std::u16string_view text);

void registerUserMenuBuiltins(HandlerTable& table);

}  // namespace zintra
