// The serial port's receive buffer: a ring of 1024 slots that holds at most 1023 bytes, filled
// by the reader thread and emptied by the applet thread under one mutex.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

namespace zintra {

class ReceiveRing {
  public:
    static constexpr std::size_t kSlots = 1024;

    // Bytes that find the ring full are dropped; the ones already stored stay, so an applet that
    // falls behind keeps the oldest bytes, not the newest.
    void put(std::span<const std::uint8_t> bytes);
    // The oldest byte, or nothing when the ring is empty.
    std::optional<std::uint8_t> take();
    bool hasData() const;
    void clear();

  private:
    mutable std::mutex m_mutex;
    // One slot always stays free, so that equal indexes can only mean empty.
    std::array<std::uint8_t, kSlots> m_slots{};
    std::size_t m_read = 0;
    std::size_t m_write = 0;
};

}  // namespace zintra
