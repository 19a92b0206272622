// The one serial port of a run: the open device, the reader thread that collects what arrives,
// and the ring it collects into. The applet thread opens, sends, takes and closes; the reader
// only fills the ring.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "runtime/lib/line_format.h"
#include "runtime/lib/receive_ring.h"

namespace zintra {

enum class SerialOpen { Opened, DeviceFailed, ReaderFailed };

class SerialPort {
  public:
    SerialPort() = default;
    // Closes the port: the reader is woken and joined, so it never outlives the run.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes the open port first. The device is opened for reading and writing, exclusively,
    // and never becomes the controlling terminal; the line is set as the format and the baud
    // rate say (a refusal by the driver is not an error), then DTR and RTS are raised. When the
    // reader cannot start, the port stays open without one until close().
    SerialOpen open(const std::string& device, int baud, const LineFormat& format);
    // Ends the reader, closes the device and forgets the bytes not taken.
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Writes one byte, waiting while the kernel's buffer is full; nothing without a port.
    void send(std::uint8_t byte);
    std::optional<std::uint8_t> take() { return m_ring.take(); }
    bool hasData() const { return m_ring.hasData(); }

  private:
    void configure(int baud, const LineFormat& format);
    bool startReader();
    void readUntilWoken();

    int m_fd = -1;
    // An eventfd that close() signals; the reader waits on it beside the port.
    int m_wake = -1;
    std::thread m_reader;
    ReceiveRing m_ring;
};

}  // namespace zintra
