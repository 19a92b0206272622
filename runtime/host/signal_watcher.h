// SIGTERM, SIGINT and SIGHUP as calls on the UI thread's event loop, so that a signal ends the
// run through the same teardown as a normal end: output flushed, files synced and closed, the
// registry closed. A second signal, when that teardown itself hangs, ends the process at once.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zintra {

class SignalWatcher {
  public:
    // One watcher per process; onSignal runs on the thread that created it, with the signal.
    explicit SignalWatcher(std::function<void(int)> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

  private:
    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace zintra
