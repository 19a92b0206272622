// The applet's timers.
#include "runtime/host/applet_timers.h"

#include <algorithm>
#include <cstdint>

#include "runtime/lib/event_queue.h"

namespace zintra {

namespace {

// The platform clamps a timer's interval to 10 ms .. 0x7FFFFFFF ms; an interval of 0 would
// make the loop fire on every pass.
constexpr int kShortestTimer = 10;

}  // namespace

AppletTimers::AppletTimers(UiLoop& loop, EventQueue& queue) : m_loop(loop), m_queue(queue) {}

AppletTimers::~AppletTimers() {
    for (const auto& [appletId, loopId] : m_timers)
        m_loop.killTimer(loopId);
}

int AppletTimers::set(int id, int milliseconds) {
    kill(id);
    if (m_timers.size() >= kMaxTimers) return 0;
    // A negative interval is a huge unsigned one to the platform: the longest timer.
    const int interval = milliseconds < 0 ? INT32_MAX : std::max(milliseconds, kShortestTimer);
    const int loopId = m_loop.startTimer(std::chrono::milliseconds(interval), [this, id] {
        m_queue.push({message::kTimer, static_cast<std::uint32_t>(id), 0});
    });
    if (loopId == 0) return 0;
    m_timers[id] = loopId;
    return id != 0 ? id : 1;
}

int AppletTimers::kill(int id) {
    const auto found = m_timers.find(id);
    if (found == m_timers.end()) return 0;
    m_loop.killTimer(found->second);
    m_timers.erase(found);
    return 1;
}

}  // namespace zintra
