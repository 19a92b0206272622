// The event queue between the UI thread and the applet thread: a ring of 31 platform-numbered
// messages, one lock for push and take, and a condition variable for the waits.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace zintra {

// The platform's message numbers, kept because applets see them through event and postevent.
namespace message {
inline constexpr std::uint32_t kCommand = 8;  // how the window procedure queues a command
inline constexpr std::uint32_t kPaint = 15;
inline constexpr std::uint32_t kClose = 16;
inline constexpr std::uint32_t kQuit = 18;
inline constexpr std::uint32_t kKeyDown = 256;
inline constexpr std::uint32_t kKeyUp = 257;
inline constexpr std::uint32_t kChar = 258;
inline constexpr std::uint32_t kCommandMessage = 273;  // WM_COMMAND, never copied by the loop
inline constexpr std::uint32_t kTimer = 275;
inline constexpr std::uint32_t kMouseMove = 512;
inline constexpr std::uint32_t kLButtonDown = 513;
inline constexpr std::uint32_t kLButtonUp = 514;
inline constexpr std::uint32_t kLButtonDblClk = 515;
inline constexpr std::uint32_t kHibernate = 0x3FF;
inline constexpr std::uint32_t kUser = 0x400;
}  // namespace message

// The fields of a queued message that the event translation reads. The platform's record also
// carries the window, the time and the pointer position; nothing in the runtime reads them.
struct QueuedMessage {
    std::uint32_t number = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

class EventQueue {
  public:
    // 31, not 32: one slot of the original's 32-entry array is never used.
    static constexpr int kCapacity = 31;

    // Drops the message silently when the queue is full.
    void push(const QueuedMessage& m);
    std::optional<QueuedMessage> take();
    // Blocks until the queue holds a message or keepWaiting() turns false; the predicate is read
    // under the queue's lock, so a wake() after it changes is never lost.
    std::optional<QueuedMessage> waitAndTake(const std::function<bool()>& keepWaiting);
    // Wakes every waiter so that it looks at its predicate again.
    void wake();
    int count() const;

  private:
    std::optional<QueuedMessage> takeLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_nonEmpty;
    std::array<QueuedMessage, kCapacity> m_ring{};
    int m_write = 0;
    int m_read = 0;
    int m_count = 0;
};

}  // namespace zintra
