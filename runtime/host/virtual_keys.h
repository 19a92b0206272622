// Qt's key numbers as the platform's virtual-key codes, which applets read through key and getc.
#pragma once

#include <cstdint>

namespace zintra {

// Letters and digits become their upper-case ASCII, arrows 0x25..0x28, Enter 0x0D, Escape 0x1B
// and so on; a key the platform has no code for gives 0.
std::uint32_t virtualKeyCode(int qtKey);

// The key that types the character c on a plain keyboard, as virtualKeyCode gives it for the key:
// Enter for a line end, Backspace for DEL, the letter for a control character (Ctrl+A is 1);
// 0 for a character with no key of its own, such as a shifted symbol or a non-ASCII letter.
std::uint32_t virtualKeyOfCharacter(char32_t c);

}  // namespace zintra
