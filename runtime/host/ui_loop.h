// The UI thread's event loop as the runtime's shared parts use it: calls queued from any thread,
// repeating timers and a watched file descriptor. Qt's loop implements it in window mode (and
// whenever the toolkit is loaded); a small poll() loop of our own implements it for console runs
// that need no toolkit, so that those never load it.
#pragma once

#include <chrono>
#include <functional>

namespace zintra {

class UiLoop {
  public:
    virtual ~UiLoop() = default;

    // Any thread: runs f on the loop's thread later, in the order posted.
    virtual void post(std::function<void()> f) = 0;
    // Whether the caller is the loop's thread.
    virtual bool onLoopThread() const = 0;
    // Loop thread: runs tick every interval until killed; returns a non-zero id, or 0 when no
    // timer could be made.
    virtual int startTimer(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void killTimer(int id) = 0;
    // Loop thread: runs f once after delay.
    virtual void runLater(std::chrono::milliseconds delay, std::function<void()> f) = 0;
    // Loop thread: runs onReadable whenever fd has something to read, until the loop ends or
    // unwatch is called with the same fd.
    virtual void watch(int fd, std::function<void()> onReadable) = 0;
    virtual void unwatch(int fd) = 0;
};

}  // namespace zintra
