// The host's pieces on their own: the event queue's ring and waits, the bridge's sends when it
// closes, and the command line.
#include <atomic>
#include <thread>

#include <QTest>

#include <gtest/gtest.h>

#include "runtime/host/bridge.h"
#include "runtime/host/command_line.h"
#include "runtime/host/screen_size.h"
#include "runtime/lib/event_queue.h"

namespace zintra {
namespace {

TEST(EventQueue, HoldsThirtyOneAndDropsTheNextSilentlyKeepingTheOrder) {
    EventQueue queue;
    for (std::uint32_t n = 0; n < 40; ++n)
        queue.push({1000 + n, n, 0});
    EXPECT_EQ(queue.count(), EventQueue::kCapacity);
    for (std::uint32_t n = 0; n < 31; ++n)
        EXPECT_EQ(queue.take()->number, 1000 + n);
    EXPECT_FALSE(queue.take().has_value());
    // The ring wraps: after a full round it still keeps order.
    for (std::uint32_t n = 0; n < 20; ++n)
        queue.push({n, 0, 0});
    for (std::uint32_t n = 0; n < 20; ++n)
        EXPECT_EQ(queue.take()->number, n);
}

TEST(EventQueue, AWaitEndsWithAPushFromAnotherThread) {
    EventQueue queue;
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.push({42, 0, 0});
    });
    const auto m = queue.waitAndTake([] { return true; });
    pusher.join();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->number, 42u);
}

TEST(EventQueue, AWaitEndsEmptyWhenItsPredicateTurnsFalseAndWakeIsCalled) {
    EventQueue queue;
    std::atomic<bool> running{true};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        running = false;
        queue.wake();
    });
    EXPECT_FALSE(queue.waitAndTake([&] { return running.load(); }).has_value());
    stopper.join();
}

TEST(Bridge, ASendRunsOnTheUiThreadAndWaitsForIt) {
    Bridge bridge;
    std::thread::id ranOn;
    bool sent = false;
    std::thread applet([&] { sent = bridge.send([&] { ranOn = std::this_thread::get_id(); }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn != std::thread::id(); }, 5000));
    applet.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Bridge, ClosingCancelsAQueuedSendAndLaterSendsReturnAtOnce) {
    Bridge bridge;
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread applet([&] { result = bridge.send([&] { ran = true; }) ? 1 : 0; });
    // The UI thread does not process events here, so the send stays queued until the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    bridge.close();
    applet.join();
    EXPECT_EQ(result, 0);
    QTest::qWait(20);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(bridge.send([&] { ran = true; }));
    bridge.post([&] { ran = true; });
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

TEST(Bridge, ASendAlreadyRunningFinishesBeforeTheCallerGoesOn) {
    Bridge bridge;
    int callerLocal = 0;
    std::atomic<bool> returned{false};
    std::thread applet([&] {
        bridge.send([&] {
            bridge.close();  // a shutdown while the function runs, as in a modal window
            QTest::qWait(30);
            callerLocal = 7;
        });
        returned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    applet.join();
    EXPECT_EQ(callerLocal, 7);
}

struct CommandLineCase {
    std::vector<const char*> args;
    bool display;
    bool console;
    bool noDisplay;
    const char* screenshot;
    const char* path;
};

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, Parses) {
    const CommandLineCase c = GetParam();
    std::vector<const char*> argv{"znrun"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLine line =
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), c.display);
    EXPECT_EQ(line.consoleMode, c.console);
    EXPECT_EQ(line.noDisplay, c.noDisplay);
    EXPECT_EQ(line.screenshotPath, QString::fromUtf8(c.screenshot));
    EXPECT_EQ(line.appletPath, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTable,
    testing::Values(CommandLineCase{{"a.app"}, true, false, false, "", "a.app"},
                    CommandLineCase{{}, true, false, false, "", ""},
                    CommandLineCase{{"a.app"}, false, true, true, "", "a.app"},
                    CommandLineCase{{"--console", "a.app"}, false, true, false, "", "a.app"},
                    CommandLineCase{{"--screenshot", "s.png", "--console", "my", "file.app"},
                                    true,
                                    true,
                                    false,
                                    "s.png",
                                    "my file.app"},
                    CommandLineCase{{"--", "--console"}, true, false, false, "", "--console"},
                    CommandLineCase{
                        {"a.app", "--console"}, true, false, false, "", "a.app --console"}));

// ZINTRA_SCREEN: unset or empty gives the handheld's portrait screen, "desktop" the desktop's
// available area, WxH that size; anything else is refused.
TEST(ScreenSetting, Table) {
    const QSize desktop(1920, 1040);
    struct ScreenCase {
        const char* setting;
        std::optional<QSize> size;
    };
    const ScreenCase cases[] = {
        {"", QSize(240, 320)},        {"desktop", desktop},     {"480x640", QSize(480, 640)},
        {"800X600", QSize(800, 600)}, {"16x8192", QSize(16, 8192)}, {"15x100", std::nullopt},
        {"100x8193", std::nullopt},   {"100", std::nullopt},    {"100x", std::nullopt},
        {"x100", std::nullopt},       {"-5x100", std::nullopt}, {"10x10x10", std::nullopt},
        {"Desktop", std::nullopt},    {" 480x640", std::nullopt},
    };
    for (const ScreenCase& c : cases)
        EXPECT_EQ(parseScreenSetting(c.setting, desktop), c.size) << c.setting;
}

}  // namespace
}  // namespace zintra

