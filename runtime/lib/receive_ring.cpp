// The serial port's receive ring.
#include "runtime/lib/receive_ring.h"

namespace zintra {

namespace {

// Advances an index by one slot and wraps 1023 back to 0.
std::size_t after(std::size_t index) {
    return (index + 1) % ReceiveRing::kSlots;
}

}  // namespace

void ReceiveRing::put(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    for (std::uint8_t byte : bytes) {
        const std::size_t next = after(m_write);
        // Stops at the first byte that would make write catch up with read; that byte and every
        // later one in bytes are dropped.
        if (next == m_read) return;
        m_slots[next] = byte;
        m_write = next;
    }
}

std::optional<std::uint8_t> ReceiveRing::take() {
    std::lock_guard lock(m_mutex);
    if (m_read == m_write) return std::nullopt;
    // m_read names the slot taken last, so the next byte lies one slot on; put likewise writes to
    // after(m_write).
    m_read = after(m_read);
    return m_slots[m_read];
}

bool ReceiveRing::hasData() const {
    std::lock_guard lock(m_mutex);
    return m_read != m_write;
}

void ReceiveRing::clear() {
    std::lock_guard lock(m_mutex);
    m_read = 0;
    m_write = 0;
}

}  // namespace zintra
