// Qt's key numbers as the platform's virtual-key codes, which applets read through key and getc.
#pragma once

#include <cstdint>

namespace zintra {

// Letters and digits become their upper-case ASCII, arrows 0x25..0x28, Enter 0x0D, Escape 0x1B
// and so on; a key the platform has no code for gives 0.
std::uint32_t virtualKeyCode(int qtKey);

}  // namespace zintra
