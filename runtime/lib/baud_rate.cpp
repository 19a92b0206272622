// The speed through the kernel's second terminal interface (termios2), the only one that takes
// a rate as a number. Its header defines a struct termios of its own, so this file includes
// nothing that brings in the C library's.
#include "runtime/lib/baud_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <array>
#include <utility>

namespace zintra {

namespace {

constexpr std::array<std::pair<int, tcflag_t>, 30> kStandardRates = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

// A standard rate's own code, so that programs reading the speed the classic way see it; any
// other rate as BOTHER with the number beside it.
tcflag_t speedCode(int baud) {
    for (const auto& [rate, code] : kStandardRates)
        if (rate == baud) return code;
    return BOTHER;
}

}  // namespace

bool setBaudRate(int fd, int baud) {
    if (baud <= 0) return false;
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    // The input speed field left 0 means "the same as the output speed".
    settings.c_cflag |= speedCode(baud);
    settings.c_ispeed = static_cast<speed_t>(baud);
    settings.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace zintra
