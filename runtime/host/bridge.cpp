// Sends and posts to the UI thread through the UI loop's queued calls.
#include "runtime/host/bridge.h"

#include <algorithm>

namespace zintra {

// Its state is read and changed only under m_mutex. It moves from Queued to Running to Done, or
// from Queued to Cancelled when close comes first. The shared pointer keeps it alive for both the
// waiting sender and the posted lambda.
struct Bridge::PendingSend {
    enum class State { Queued, Running, Done, Cancelled };
    std::function<void()> function;
    State state = State::Queued;
};

Bridge::Bridge(UiLoop& loop) : m_loop(loop) {}

Bridge::~Bridge() {
    close();
}

bool Bridge::send(std::function<void()> f) {
    // On the UI thread, posting and then waiting would block the very loop that must run the post,
    // so f runs here directly.
    if (m_loop.onLoopThread()) {
        if (isClosed()) return false;
        f();
        return true;
    }
    auto call = std::make_shared<PendingSend>();
    call->function = std::move(f);
    {
        std::lock_guard lock(m_mutex);
        // m_closed is checked under the same lock as the push, so close either sees this call and
        // cancels it, or send returns false before queuing.
        if (m_closed) return false;
        m_waiting.push_back(call);
    }
    m_loop.post([this, call] { runSend(call); });
    std::unique_lock lock(m_mutex);
    // The predicate guards against spurious wake-ups. Either Done or Cancelled ends the wait.
    m_changed.wait(lock, [&] {
        return call->state == PendingSend::State::Done ||
               call->state == PendingSend::State::Cancelled;
    });
    return call->state == PendingSend::State::Done;
}

void Bridge::post(std::function<void()> f) {
    if (isClosed()) return;
    m_loop.post([this, f = std::move(f)] {
        if (!isClosed()) f();
    });
}

void Bridge::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        for (const auto& call : m_waiting)
            if (call->state == PendingSend::State::Queued)
                call->state = PendingSend::State::Cancelled;
        // A cancelled caller holds its own reference; a running one removes itself when done.
        std::erase_if(m_waiting, [](const auto& call) {
            return call->state == PendingSend::State::Cancelled;
        });
    }
    m_changed.notify_all();
}

bool Bridge::isClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void Bridge::runSend(const std::shared_ptr<PendingSend>& call) {
    {
        std::lock_guard lock(m_mutex);
        // A call cancelled by close before the loop reached it is skipped, so its function never
        // runs.
        if (call->state != PendingSend::State::Queued) return;
        call->state = PendingSend::State::Running;
    }
    // This runs without the lock, so f may itself post, send or close without deadlocking on
    // m_mutex.
    call->function();
    {
        std::lock_guard lock(m_mutex);
        call->state = PendingSend::State::Done;
        // close erases only cancelled calls, so a call that ran removes itself here.
        std::erase(m_waiting, call);
    }
    m_changed.notify_all();
}

}  // namespace zintra
