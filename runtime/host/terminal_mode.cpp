// The terminal's settings and their restoration.
#include "runtime/host/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace zintra {

namespace {

// One terminal per process: the saved settings are global so that the exit handler reaches them.
std::mutex g_mutex;
int g_fd = -1;
termios g_saved{};
bool g_changed = false;

void restoreAtExit() {
    restoreTerminalMode();
}

}  // namespace

void enterKeyMode(int fd) {
    std::lock_guard lock(g_mutex);
    if (g_changed || isatty(fd) == 0) return;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) return;
    static const bool registered = std::atexit(&restoreAtExit) == 0;
    (void)registered;
    termios keys = saved;
    // ISIG stays: Ctrl+C still sends SIGINT, which ends the run the normal way.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &keys) != 0) return;
    g_fd = fd;
    g_saved = saved;
    g_changed = true;
}

void restoreTerminalMode() {
    std::lock_guard lock(g_mutex);
    if (!g_changed) return;
    tcsetattr(g_fd, TCSANOW, &g_saved);
    g_changed = false;
}

}  // namespace zintra
