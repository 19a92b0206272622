// The pseudo-terminal pair of the serial port tests.
#include "tests/runtime/lib/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace zintra::test {

// openpty opens the master and slave descriptors and writes the slave's device path into the
// 128-byte buffer. On failure the constructor throws, so no object is left whose destructor would
// close the -1 descriptors.
PseudoTerminal::PseudoTerminal() {
    std::array<char, 128> name{};
    if (::openpty(&m_master, &m_slave, name.data(), nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = name.data();
}

PseudoTerminal::~PseudoTerminal() {
    ::close(m_slave);
    ::close(m_master);
}

// write may take only part of the bytes, so the loop resumes at the offset reached. A return of 0
// is treated like an error and throws, so the loop cannot spin forever on a write that makes no
// progress.
void PseudoTerminal::deviceSends(const std::vector<std::uint8_t>& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
        done += static_cast<std::size_t>(n);
    }
}

// Each round recomputes the time left to the one deadline and polls only that long. A time-out,
// poll error or empty read ends the loop early, so fewer than count bytes come back. A read asks
// for at most the bytes still wanted, so no byte meant for a later call is consumed here.
std::vector<std::uint8_t> PseudoTerminal::deviceReceives(std::size_t count,
                                                         std::chrono::milliseconds limit) const {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{m_master, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        std::array<std::uint8_t, 256> buffer{};
        const ssize_t n =
            ::read(m_master, buffer.data(), std::min(buffer.size(), count - bytes.size()));
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
    return bytes;
}

termios PseudoTerminal::portSettings() const {
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0) throw std::runtime_error("tcgetattr failed");
    return settings;
}

void PseudoTerminal::setPortSettings(const termios& settings) const {
    // TCSANOW applies the settings at once, without waiting for queued output to drain.
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0) throw std::runtime_error("tcsetattr failed");
}

int PseudoTerminal::portInputQueued() const {
    // The ioctl's result is not checked, so a failed TIOCINQ reports 0 queued bytes.
    int queued = 0;
    ::ioctl(m_slave, TIOCINQ, &queued);
    return queued;
}

bool PseudoTerminal::portExclusive() const {
    int exclusive = 0;
    // Unlike portInputQueued, a failed query throws rather than reporting the port as shared.
    if (::ioctl(m_slave, TIOCGEXCL, &exclusive) != 0) throw std::runtime_error("TIOCGEXCL failed");
    return exclusive != 0;
}

}  // namespace zintra::test
