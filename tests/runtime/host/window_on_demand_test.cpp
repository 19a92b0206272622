// Console mode builds the host window only when the applet first needs it: printing, alerts,
// drawing, timers and the title leave it unbuilt; a control or the menu bar builds it, once.
#include <chrono>
#include <memory>
#include <optional>

#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/host/host_runtime.h"
#include "runtime/host/host_window.h"
#include "runtime/lib/libraries.h"
#include "tests/runtime/host/test_applets.h"

namespace zintra::test {
namespace {

// The one screen size given to both the runtime and any window it makes.
constexpr QSize kScreen{240, 320};

class WindowOnDemand : public testing::Test {
  protected:
    // Runs the applet to its end in console mode; the runtime and any window stay for the test.
    void run(const Script& script) {
        // Every run writes the same file, t.app, in the fixture's temporary folder, replacing the
        // applet of the run before.
        const std::string path = m_dir.filePath(QStringLiteral("t.app")).toStdString();
        script.write(path);
        m_runtime =
            std::make_unique<HostRuntime>(RuntimeOptions{true, {}}, kScreen, makeHandlerTable());
        // The runtime calls this maker only when the applet first needs a window. Counting the
        // calls is how the tests tell whether the window was built. The window is owned by the
        // fixture and is built with a reference to the runtime.
        m_runtime->setWindowMaker([this]() -> HostWindow& {
            ++m_windowsMade;
            m_window = std::make_unique<HostWindow>(*m_runtime, kScreen);
            return *m_window;
        });
        // Set before start, so the exit code of an applet that ends at once is not missed.
        m_runtime->setFinishedHandler([this](int code) { m_exitCode = code; });
        m_runtime->start(path);
        // QTest::qWaitFor processes Qt events while it waits, for up to 5 s, for the finished
        // handler to record a code.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_exitCode.has_value(); }, 5000));
        EXPECT_TRUE(m_runtime->waitForAppletEnd(std::chrono::seconds(5)));
    }

    // The window is destroyed before the runtime because it holds a reference to the runtime.
    void TearDown() override {
        m_window.reset();
        m_runtime.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<HostWindow> m_window;
    int m_windowsMade = 0;
    std::optional<int> m_exitCode;
};

TEST_F(WindowOnDemand, WhatNeedsNoWindowLeavesItUnbuilt) {
    struct Case {
        const char* name;
        Script script;
    };
    // Each case starts with an empty Script, which the lines below fill in.
    Case cases[] = {{"puts", {}}, {"alert", {}}, {"drawing", {}}, {"title", {}}};
    cases[0].script.putsl(u"only text").halt();
    cases[1].script.text(u"careful").run("alert").halt();
    cases[2].script.number(255).number(0).number(0).run("setbrushattr");
    cases[2].script.number(10).number(10).number(20).number(20).run("rect").halt();
    cases[3].script.text(u"Named").run("title").halt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is reset and TearDown is called by hand, so each case starts with no runtime
        // and no window. The framework's own TearDown at the end then only resets empty pointers.
        m_windowsMade = 0;
        m_exitCode.reset();
        run(c.script);
        EXPECT_EQ(m_exitCode, 0);
        EXPECT_EQ(m_windowsMade, 0);
        EXPECT_FALSE(m_runtime->hasWindow());
        TearDown();
    }
}

TEST_F(WindowOnDemand, TheTimerStillTicksWithoutAWindow) {
    Script s;
    s.number(7).number(20).call("settimer").pop();
    // Sets timer 7 to 20 ms, waits once in event, then kills the timer. A recorded last event of
    // 11 and a timer id of 7 show that the tick arrived with no window ever made.
    s.number(1).call("event").pop().number(7).run("killtimer").halt();
    run(s);
    EXPECT_EQ(m_runtime->events().lastEvent, 11) << "the timer's event code";
    EXPECT_EQ(m_runtime->events().timerId, 7u);
    EXPECT_EQ(m_windowsMade, 0);
}

TEST_F(WindowOnDemand, ControlsBuildTheWindowOnceAndTheTitleSetBeforeReachesIt) {
    Script s;
    s.text(u"Named").run("title");
    // Two controls are added in a row, yet only one window may be made: the second addbutton uses
    // the window the first one built. The title was set while no window existed and must still
    // show on it.
    s.number(20).number(30).number(100).number(40).number(1).text(u"OK").run("addbutton");
    s.number(20).number(80).number(100).number(40).number(2).text(u"Go").run("addbutton");
    s.halt();
    run(s);
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_EQ(m_windowsMade, 1);
    ASSERT_TRUE(m_runtime->hasWindow());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Named"));
    EXPECT_FALSE(m_window->isVisible()) << "console mode never shows it";
    EXPECT_EQ(m_window->centralWidget()->findChildren<QPushButton*>().size(), 2);
}

TEST_F(WindowOnDemand, TheMenuBarBuildsTheWindow) {
    Script s;
    s.run("menu_off").halt();
    run(s);
    EXPECT_EQ(m_windowsMade, 1);
    ASSERT_TRUE(m_runtime->hasWindow());
    // menu_off makes the window, but the menu bar stays hidden.
    EXPECT_FALSE(m_window->menuBar()->isVisibleTo(m_window.get()));
}

}  // namespace
}  // namespace zintra::test
