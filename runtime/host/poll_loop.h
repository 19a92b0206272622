// The UI loop of console runs that load no toolkit: one thread in poll() on a wake pipe and the
// watched descriptors, with the next timer's deadline as the timeout.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "runtime/host/ui_loop.h"

namespace zintra {

class PollLoop : public UiLoop {
  public:
    // Made on the thread that will run it.
    PollLoop();
    ~PollLoop() override;
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    // Runs until quit() and returns its code.
    int run();
    // Loop thread: run() returns code once the current call has returned.
    void quit(int code);

    void post(std::function<void()> f) override;
    bool onLoopThread() const override;
    int startTimer(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void killTimer(int id) override;
    void runLater(std::chrono::milliseconds delay, std::function<void()> f) override;
    void watch(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::time_point due;
        std::chrono::milliseconds interval;  // zero: runs once
        std::function<void()> tick;
    };

    void runPosted();
    void runDueTimers();
    int pollTimeout() const;

    std::thread::id m_thread;
    int m_wakePipe[2] = {-1, -1};
    std::mutex m_mutex;  // guards m_posted
    std::deque<std::function<void()>> m_posted;
    std::map<int, Timer> m_timers;
    std::map<int, std::function<void()>> m_watched;
    int m_lastTimerId = 0;
    bool m_quit = false;
    int m_exitCode = 0;
};

}  // namespace zintra
