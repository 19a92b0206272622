// SIGTERM, SIGINT and SIGHUP as calls on the UI thread's loop, so that a signal ends the
// run through the same teardown as a normal end: output flushed, files synced and closed, the
// registry closed. A second signal, when that teardown itself hangs, ends the process at once.
#pragma once

#include <functional>

#include "runtime/host/ui_loop.h"

namespace zintra {

class SignalWatcher {
  public:
    // One watcher per process, made on the loop's thread; onSignal runs there, with the signal.
    SignalWatcher(UiLoop& loop, std::function<void(int)> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

  private:
    std::function<void(int)> m_onSignal;
    UiLoop& m_loop;
};

}  // namespace zintra
