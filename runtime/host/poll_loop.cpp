// Posted calls first, then due timers, then readable descriptors, on each pass.
#include "runtime/host/poll_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace zintra {

PollLoop::PollLoop() : m_thread(std::this_thread::get_id()) {
    // Without its wake pipe the loop could never learn of a posted call; nothing can run then.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
}

PollLoop::~PollLoop() {
    for (int fd : m_wakePipe)
        if (fd >= 0) ::close(fd);
}

int PollLoop::run() {
    while (!m_quit) {
        std::vector<pollfd> fds{{m_wakePipe[0], POLLIN, 0}};
        for (const auto& [fd, f] : m_watched)
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), pollTimeout()) < 0 && errno != EINTR) break;
        if (fds[0].revents != 0) {
            char drained[64];
            while (::read(m_wakePipe[0], drained, sizeof drained) > 0) {
            }
        }
        runPosted();
        if (m_quit) break;
        runDueTimers();
        for (std::size_t i = 1; i < fds.size() && !m_quit; ++i) {
            if (fds[i].revents == 0) continue;
            // A call may have unwatched it since the poll; the call itself may unwatch it, which
            // destroys the stored function, so a copy runs.
            const auto found = m_watched.find(fds[i].fd);
            if (found == m_watched.end()) continue;
            const std::function<void()> onReadable = found->second;
            onReadable();
        }
    }
    return m_exitCode;
}

void PollLoop::quit(int code) {
    m_quit = true;
    m_exitCode = code;
}

void PollLoop::post(std::function<void()> f) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(f));
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &wake, 1);
}

bool PollLoop::onLoopThread() const {
    return std::this_thread::get_id() == m_thread;
}

int PollLoop::startTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    interval = std::max(interval, std::chrono::milliseconds(1));
    m_timers[++m_lastTimerId] = {Clock::now() + interval, interval, std::move(tick)};
    return m_lastTimerId;
}

void PollLoop::killTimer(int id) {
    m_timers.erase(id);
}

void PollLoop::runLater(std::chrono::milliseconds delay, std::function<void()> f) {
    m_timers[++m_lastTimerId] = {Clock::now() + delay, std::chrono::milliseconds(0), std::move(f)};
}

void PollLoop::watch(int fd, std::function<void()> onReadable) {
    m_watched[fd] = std::move(onReadable);
}

void PollLoop::unwatch(int fd) {
    m_watched.erase(fd);
}

void PollLoop::runPosted() {
    // Only what was posted before this pass: a call that posts again waits for the next one.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_posted);
    }
    while (!batch.empty() && !m_quit) {
        std::function<void()> f = std::move(batch.front());
        batch.pop_front();
        f();
    }
    if (!batch.empty()) {
        std::lock_guard lock(m_mutex);
        m_posted.insert(m_posted.begin(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
    }
}

void PollLoop::runDueTimers() {
    const Clock::time_point now = Clock::now();
    std::vector<int> due;
    for (const auto& [id, timer] : m_timers)
        if (timer.due <= now) due.push_back(id);
    for (int id : due) {
        if (m_quit) return;
        // An earlier tick may have killed this timer.
        const auto found = m_timers.find(id);
        if (found == m_timers.end()) continue;
        Timer& timer = found->second;
        if (timer.interval.count() == 0) {
            std::function<void()> f = std::move(timer.tick);
            m_timers.erase(found);
            f();
            continue;
        }
        // A late tick does not pile up: the next is one interval after this one.
        timer.due = now + timer.interval;
        const std::function<void()> tick = timer.tick;
        tick();
    }
}

int PollLoop::pollTimeout() const {
    if (m_timers.empty()) return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [id, timer] : m_timers)
        next = std::min(next, timer.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, INT_MAX));
}

}  // namespace zintra
