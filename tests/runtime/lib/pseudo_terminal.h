// A pseudo-terminal pair for the serial port tests: the slave is the port an applet opens, the
// master stands for the device at the other end of the cable.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zintra::test {

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& portPath() const { return m_slavePath; }
    // What the device sends, and what it has received (waiting up to the limit for count bytes).
    void deviceSends(const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> deviceReceives(
        std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // The port's settings, read through the test's own descriptor of the slave.
    termios portSettings() const;
    void setPortSettings(const termios& settings) const;
    // Bytes the port has received that nobody has read yet.
    int portInputQueued() const;
    // Whether the port refuses further opens (TIOCEXCL).
    bool portExclusive() const;
    int slave() const { return m_slave; }

  private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// The output speed of the terminal open on fd as a number (the kernel's termios2), so that a
// rate that has no code of its own can be read back.
int outputSpeed(int fd);

}  // namespace zintra::test
