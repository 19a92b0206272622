// The applet's timers, by its own ids, on the UI thread's event loop. Each tick queues the timer
// event. They need no window, so a console applet that only counts ticks never builds one.
#pragma once

#include <cstddef>
#include <map>

#include <QObject>

namespace zintra {

class EventQueue;

class AppletTimers : public QObject {
  public:
    explicit AppletTimers(EventQueue& queue);

    // Far beyond any applet's need; each live timer costs the event loop memory and work, so an
    // applet starting timers without end must be refused.
    static constexpr std::size_t kMaxTimers = 2048;

    // settimer gives a non-zero number on success, and 0 for a new id while kMaxTimers are live
    // (restarting a live one always works). killtimer gives 1 when the id was live, else 0.
    int set(int id, int milliseconds);
    int kill(int id);

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    EventQueue& m_queue;
    std::map<int, int> m_timers;  // applet id -> Qt timer id
};

}  // namespace zintra
