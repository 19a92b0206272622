// The key table.
#include "runtime/host/virtual_keys.h"

#include <array>
#include <utility>

#include <Qt>

namespace zintra {

namespace {

// clang-format off
constexpr std::array<std::pair<int, std::uint32_t>, 52> kKeys = {{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C}, {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10}, {Qt::Key_Control, 0x11}, {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23}, {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29}, {Qt::Key_Print, 0x2A}, {Qt::Key_Execute, 0x2B},
    {Qt::Key_SysReq, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F}, {Qt::Key_Meta, 0x5B}, {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB}, {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_BraceRight, 0xDD},
}};
// clang-format on

}  // namespace

// Qt numbers A..Z and 0..9 by their ASCII codes, which are also their virtual-key codes; F5 gives
// 0x70 + 4 = 0x74.
std::uint32_t virtualKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<std::uint32_t>(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<std::uint32_t>(qtKey);
    // F1..F24 are 0x70..0x87.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
    // A linear scan of 52 pairs. Symbols typed by one key share its code, so Key_Semicolon and
    // Key_Colon both give 0xBA.
    for (const auto& [key, code] : kKeys)
        if (key == qtKey) return code;
    // A key not in the table, such as Key_F25, gives 0.
    return 0;
}

std::uint32_t virtualKeyOfCharacter(char32_t c) {
    // Line ends, Tab and Backspace are handled before the control range below, which would
    // otherwise take them: Tab is 9 and would give the key I.
    switch (c) {
        case U'\r':
        case U'\n':
            return virtualKeyCode(Qt::Key_Return);
        case U'\t':
            return virtualKeyCode(Qt::Key_Tab);
        case 0x08:
        case 0x7F:
            return virtualKeyCode(Qt::Key_Backspace);
        case 0x1B:
            return virtualKeyCode(Qt::Key_Escape);
        default:
            break;
    }
    // Ctrl+letter: 3 gives Key_C, 0x43.
    if (c >= 1 && c <= 26) return virtualKeyCode(Qt::Key_A + static_cast<int>(c) - 1);
    // A lower-case letter gives its capital's key: 'q' gives 0x51.
    if (c >= U'a' && c <= U'z') return virtualKeyCode(static_cast<int>(c - U'a' + U'A'));
    // Qt numbers the keys of printable ASCII by the character they type.
    if (c >= 0x20 && c < 0x7F) return virtualKeyCode(static_cast<int>(c));
    // Anything else gives 0, such as U+00E9. So does a printable character whose key is missing
    // from the table: '(' is Key_ParenLeft, which is absent, so it gives 0 and not the Down
    // arrow's 0x28.
    return 0;
}

}  // namespace zintra
