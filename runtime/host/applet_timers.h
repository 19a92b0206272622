// The applet's timers, by its own ids, on the UI thread's loop. Each tick queues the timer
// event. They need no window, so a console applet that only counts ticks never builds one.
#pragma once

#include <cstddef>
#include <map>

#include "runtime/host/ui_loop.h"

namespace zintra {

class EventQueue;

class AppletTimers {
  public:
    AppletTimers(UiLoop& loop, EventQueue& queue);
    ~AppletTimers();
    AppletTimers(const AppletTimers&) = delete;
    AppletTimers& operator=(const AppletTimers&) = delete;

    // Far beyond any applet's need; each live timer costs the event loop memory and work, so an
    // applet starting timers without end must be refused.
    static constexpr std::size_t kMaxTimers = 2048;

    // settimer gives a non-zero number on success, and 0 for a new id while kMaxTimers are live
    // (restarting a live one always works). killtimer gives 1 when the id was live, else 0.
    int set(int id, int milliseconds);
    int kill(int id);

  private:
    UiLoop& m_loop;
    EventQueue& m_queue;
    std::map<int, int> m_timers;  // applet id -> loop timer id
};

}  // namespace zintra
