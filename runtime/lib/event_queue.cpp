// The event queue's ring and its waits.
#include "runtime/lib/event_queue.h"

namespace zintra {

namespace {

int nextIndex(int i) {
    return i == EventQueue::kCapacity - 1 ? 0 : i + 1;
}

}  // namespace

void EventQueue::push(const QueuedMessage& m) {
    {
        std::lock_guard lock(m_mutex);
        if (m_count == kCapacity) return;
        m_ring[m_write] = m;
        m_write = nextIndex(m_write);
        ++m_count;
    }
    m_nonEmpty.notify_all();
}

std::optional<QueuedMessage> EventQueue::take() {
    std::lock_guard lock(m_mutex);
    return takeLocked();
}

std::optional<QueuedMessage> EventQueue::waitAndTake(const std::function<bool()>& keepWaiting) {
    std::unique_lock lock(m_mutex);
    m_nonEmpty.wait(lock, [&] { return m_count > 0 || !keepWaiting(); });
    return takeLocked();
}

void EventQueue::wake() {
    // Taking the lock orders the waker's change of the predicate before the waiter's next look.
    { std::lock_guard lock(m_mutex); }
    m_nonEmpty.notify_all();
}

int EventQueue::count() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

std::optional<QueuedMessage> EventQueue::takeLocked() {
    if (m_count == 0) return std::nullopt;
    QueuedMessage m = m_ring[m_read];
    m_read = nextIndex(m_read);
    --m_count;
    return m;
}

}  // namespace zintra
