// The serial port, its reader thread and its wake-up descriptor.
#include "runtime/lib/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "runtime/lib/baud_rate.h"

namespace zintra {

SerialPort::~SerialPort() {
    close();
}

SerialOpen SerialPort::open(const std::string& device, int baud, const LineFormat& format) {
    close();
    // Without O_NONBLOCK the open of a port whose carrier is down would wait for it.
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return SerialOpen::DeviceFailed;
    ::ioctl(m_fd, TIOCEXCL);
    configure(baud, format);
    // Writes wait for room as the platform's do; the reader reads only after poll said so.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0) ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    return startReader() ? SerialOpen::Opened : SerialOpen::ReaderFailed;
}

// The format first and the speed on its own, so that a speed the driver refuses does not
// undo the raw mode. Devices that are no terminal (or refuse a setting) are used as they are.
void SerialPort::configure(int baud, const LineFormat& format) {
    termios settings{};
    if (::tcgetattr(m_fd, &settings) == 0) {
        applyLineFormat(format, settings);
        ::tcsetattr(m_fd, TCSANOW, &settings);
    }
    setBaudRate(m_fd, baud);
}

bool SerialPort::startReader() {
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) return false;
    try {
        m_reader = std::thread(&SerialPort::readUntilWoken, this);
    } catch (const std::system_error&) {
        ::close(m_wake);
        m_wake = -1;
        return false;
    }
    return true;
}

// Blocks in poll until bytes arrive or close() signals, so an idle port costs no processor
// time. A hang-up or a failed read ends the reader; the port stays open until close().
void SerialPort::readUntilWoken() {
    std::array<pollfd, 2> waits{{{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}}};
    std::array<std::uint8_t, 256> bytes{};
    for (;;) {
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents != 0) return;
        if (waits[0].revents == 0) continue;
        const ssize_t n = ::read(m_fd, bytes.data(), bytes.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        m_ring.put(std::span(bytes.data(), static_cast<std::size_t>(n)));
    }
}

void SerialPort::close() {
    if (m_reader.joinable()) {
        const std::uint64_t one = 1;
        while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_reader.join();
    }
    // The device is closed only after the reader is gone, so it never polls a reused number.
    if (m_wake >= 0) ::close(m_wake);
    if (m_fd >= 0) ::close(m_fd);
    m_wake = -1;
    m_fd = -1;
    m_ring.clear();
}

void SerialPort::send(std::uint8_t byte) {
    if (m_fd < 0) return;
    while (::write(m_fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace zintra
