// The applet's timers.
#include "runtime/host/applet_timers.h"

#include <algorithm>
#include <cstdint>

#include <QTimerEvent>

#include "runtime/lib/event_queue.h"

namespace zintra {

namespace {

// The platform clamps a timer's interval to 10 ms .. 0x7FFFFFFF ms; an interval of 0 would
// make Qt fire on every pass of the loop.
constexpr int kShortestTimer = 10;

}  // namespace

AppletTimers::AppletTimers(EventQueue& queue) : m_queue(queue) {}

int AppletTimers::set(int id, int milliseconds) {
    kill(id);
    if (m_timers.size() >= kMaxTimers) return 0;
    // A negative interval is a huge unsigned one to the platform: the longest timer.
    const int interval = milliseconds < 0 ? INT32_MAX : std::max(milliseconds, kShortestTimer);
    const int qtId = startTimer(interval);
    if (qtId == 0) return 0;
    m_timers[id] = qtId;
    return id != 0 ? id : 1;
}

int AppletTimers::kill(int id) {
    const auto found = m_timers.find(id);
    if (found == m_timers.end()) return 0;
    killTimer(found->second);
    m_timers.erase(found);
    return 1;
}

void AppletTimers::timerEvent(QTimerEvent* event) {
    for (const auto& [appletId, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            m_queue.push({message::kTimer, static_cast<std::uint32_t>(appletId), 0});
            return;
        }
    }
    QObject::timerEvent(event);
}

}  // namespace zintra
