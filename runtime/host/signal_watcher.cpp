// The signals through a pipe: the handler only writes the signal's number, which is all a
// signal handler may safely do; the event loop reads it and does the rest.
#include "runtime/host/signal_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace zintra {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_signalled{false};

void writeSignalNumber(int signal) {
    if (g_signalled.exchange(true)) _exit(128 + signal);
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
}

}  // namespace

SignalWatcher::SignalWatcher(UiLoop& loop, std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)), m_loop(loop) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_loop.watch(g_pipe[0], [this] {
        unsigned char number = 0;
        if (::read(g_pipe[0], &number, 1) == 1) m_onSignal(number);
    });
    struct sigaction action {};
    action.sa_handler = &writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

SignalWatcher::~SignalWatcher() {
    for (int signal : kSignals)
        std::signal(signal, SIG_DFL);
    if (g_pipe[0] >= 0) m_loop.unwatch(g_pipe[0]);
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace zintra
