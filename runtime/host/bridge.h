// The bridge between the applet thread and the UI thread: a send runs a function on the UI
// thread and waits for it, a post runs it later. Once closed, a send returns at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/host/ui_loop.h"

namespace zintra {

class Bridge {
  public:
    // Every function runs on the loop's thread, the UI thread.
    explicit Bridge(UiLoop& loop);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Runs f on the UI thread and waits until it has returned. Returns false without running f
    // when the bridge is closed, or when it closes before the UI thread has started f: the
    // caller then answers with its neutral value. A function that has started always finishes
    // before send returns, so f may use the caller's locals. Called on the UI thread, f runs
    // at once.
    bool send(std::function<void()> f);
    // Runs f on the UI thread later, unless the bridge is closed first.
    void post(std::function<void()> f);
    // From now on sends and posts do nothing; waiting sends whose function has not started
    // return false. Functions already running finish (the shutdown ends their modal windows).
    void close();
    bool isClosed() const;

  private:
    struct PendingSend;
    void runSend(const std::shared_ptr<PendingSend>& call);

    UiLoop& m_loop;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<PendingSend>> m_waiting;
    bool m_closed = false;
};

}  // namespace zintra
