// The serial line format an applet writes as four letters (data bits, parity, stop bits, flow
// control, as in "8N1N"), and how it becomes a terminal's settings.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

namespace zintra {

enum class Parity { None, Odd, Even };
enum class FlowControl { None, XonXoff, Cts, Rts };

// A setting the letters do not name is empty: the port keeps what it had.
struct LineFormat {
    std::optional<int> dataBits;  // 6, 7 or 8
    std::optional<Parity> parity;
    std::optional<int> stopBits;  // 1 or 2
    std::optional<FlowControl> flow;
};

// Reads the first four characters; letters are taken in either case, and further characters
// are ignored.
LineFormat parseLineFormat(std::u16string_view format);

// Raw mode (no echo, no line editing, no character translation, the modem lines ignored for
// reading) and the format's settings, on top of the port's current ones.
void applyLineFormat(const LineFormat& format, termios& settings);

}  // namespace zintra
