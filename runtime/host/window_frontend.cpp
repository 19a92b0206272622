// Window mode's frontend.
#include "runtime/host/window_frontend.h"

#include "runtime/host/bridge.h"
#include "runtime/host/host_window.h"

namespace zintra {

WindowFrontend::WindowFrontend(Bridge& bridge, HostWindow& window)
    : m_bridge(bridge), m_window(window) {}

// Each box and prompt hands the window a lambda that captures the arguments by reference, and for
// ask and readLine the result too; the result is read as soon as send returns.
void WindowFrontend::notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) {
    m_bridge.send([&] { m_window.notice(text, caption, icon); });
}

void WindowFrontend::alert(std::u16string_view text, std::u16string_view details) {
    m_bridge.send([&] { m_window.alertBox(text, details); });
}

BoxAnswer WindowFrontend::ask(std::u16string_view text, std::u16string_view caption,
                              BoxStyle style) {
    // The answer stays None if the lambda never sets it.
    BoxAnswer answer = BoxAnswer::None;
    m_bridge.send([&] { answer = m_window.ask(text, caption, style); });
    return answer;
}

std::u16string WindowFrontend::readLine(std::u16string_view prompt) {
    std::u16string answer;
    m_bridge.send([&] { answer = m_window.inputWindow(prompt); });
    return answer;
}

void WindowFrontend::consoleChanged() {
    // All changes between refreshes share one posted refresh. The flag is cleared before
    // refreshConsole runs, so a change made during the refresh queues another.
    if (m_refreshQueued.exchange(true)) return;
    m_bridge.post([this] {
        m_refreshQueued = false;
        m_window.refreshConsole();
    });
}

}  // namespace zintra
