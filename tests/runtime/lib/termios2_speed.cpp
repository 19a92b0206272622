// Reads a terminal's speed through termios2; its header cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <stdexcept>

namespace zintra::test {

int outputSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) throw std::runtime_error("TCGETS2 failed");
    return static_cast<int>(settings.c_ospeed);
}

}  // namespace zintra::test
