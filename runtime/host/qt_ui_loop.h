// The UI loop on Qt's event loop: queued calls, QTimers and socket notifiers, all owned by one
// context object of the thread that made it.
#pragma once

#include <map>
#include <memory>

#include <QObject>

#include "runtime/host/ui_loop.h"

class QSocketNotifier;
class QTimer;

namespace zintra {

class QtUiLoop : public UiLoop {
  public:
    QtUiLoop();
    ~QtUiLoop() override;

    void post(std::function<void()> f) override;
    bool onLoopThread() const override;
    int startTimer(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void killTimer(int id) override;
    void runLater(std::chrono::milliseconds delay, std::function<void()> f) override;
    void watch(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

  private:
    QObject m_context;  // queued functions run in its thread; the timers are its children
    std::map<int, QTimer*> m_timers;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_notifiers;
    int m_lastTimerId = 0;
};

}  // namespace zintra
