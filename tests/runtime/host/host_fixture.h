// A runtime with its host window inside the test process: a hand-assembled applet runs on its
// own thread while the test drives the real window with QTest and answers its modal windows.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"
#include "tests/runtime/host/test_applets.h"

namespace zintra::test {

class HostFixture : public testing::Test {
  protected:
    static constexpr QSize kScreen{480, 640};

    void TearDown() override;

    // Builds the runtime and window (shown, unless console mode) and starts the applet.
    void start(const Script& script, const HandlerTable* handlers = nullptr);
    void startPath(const std::string& path, bool show = true);
    // Processes events until the predicate holds or the time is up.
    static bool waitFor(const std::function<bool()>& predicate, int ms = 5000);
    // Until the console text contains the text.
    bool waitForConsole(std::u16string_view text, int ms = 5000);
    std::u16string console() const { return m_runtime->consoleText().snapshot(); }
    // The console's lines, "\r\n" separated, without the empty one after the last break.
    std::vector<std::u16string> consoleLines() const;

    // Runs action on the next modal window once it is shown; it runs inside that window's
    // own event loop, while the code that opened the window waits.
    void onNextModal(std::function<void(QWidget&)> action);
    bool modalHandled() const { return m_modalHandled; }

    HostRuntime& runtime() { return *m_runtime; }
    HostWindow& window() { return *m_window; }
    std::optional<int> exitCode() const { return m_exitCode; }

    QTemporaryDir m_dir;

  private:
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<HostWindow> m_window;
    std::optional<int> m_exitCode;
    bool m_modalHandled = false;
    QObject m_pollers;  // owns the timers of onNextModal
};

}  // namespace zintra::test
