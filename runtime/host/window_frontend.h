// Window mode's frontend: every question is a modal window on the UI thread, reached through
// the bridge; when the bridge is closed the answer is the neutral one at once.
#pragma once

#include <atomic>

#include "runtime/host/frontend.h"

namespace zintra {

class Bridge;
class HostWindow;

class WindowFrontend : public Frontend {
  public:
    WindowFrontend(Bridge& bridge, HostWindow& window);

    void notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) override;
    void alert(std::u16string_view text, std::u16string_view details) override;
    BoxAnswer ask(std::u16string_view text, std::u16string_view caption, BoxStyle style) override;
    std::u16string readLine(std::u16string_view prompt) override;
    void consoleChanged() override;

  private:
    Bridge& m_bridge;
    HostWindow& m_window;
    // One refresh waits in the UI thread's queue at most: a burst of puts costs one catch-up.
    std::atomic<bool> m_refreshQueued{false};
};

}  // namespace zintra
