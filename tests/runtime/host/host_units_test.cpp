// The host's pieces on their own: the event queue's ring and waits, the bridge's sends when it
// closes, and the command line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <QTest>

#include <gtest/gtest.h>

#include "core/memory_pool.h"
#include "runtime/host/bridge.h"
#include "runtime/host/command_line.h"
#include "runtime/host/console_frontend.h"
#include "runtime/host/qt_ui_loop.h"
#include "runtime/host/screen_size.h"
#include "runtime/host/shared_text.h"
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

// The console and About texts count against the applet's memory limit: growth past it is
// refused and the text stays whole; clearing gives the memory back.
TEST(SharedText, GrowsOnlyWithinThePoolsLimitAndGivesItBackWhenCleared) {
    MemoryPool pool(1 << 20);
    SharedText text;
    text.chargeTo(pool);
    const std::u16string line(1000, u'x');
    std::size_t appended = 0;
    while (text.append(line))
        ++appended;
    EXPECT_GT(appended * 2000, std::size_t{1} << 18);  // a geometric block: at least a quarter
    EXPECT_LE(appended * 2000, std::size_t{1} << 20);
    EXPECT_LE(pool.bytesTaken(), std::size_t{1} << 20);
    EXPECT_EQ(text.snapshot().size(), appended * 1000);
    EXPECT_EQ(pool.allocate(std::size_t{1} << 19), nullptr);

    text.clear();
    EXPECT_EQ(pool.bytesTaken(), 0u);
    EXPECT_TRUE(text.append(line));
    EXPECT_EQ(text.snapshot(), line);
}

// A stream of 128 MiB of 'x' and then "\nok\n", made as it is read.
// A pipe that gives 128 MiB of 'x', then "\nok\n", written by a thread.
int endlessLine(std::thread& writer) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    writer = std::thread([fd = fds[1]] {
        const std::string chunk(std::size_t{1} << 16, 'x');
        for (int i = 0; i < 2048; ++i)
            if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                break;
        (void)!::write(fd, "\nok\n", 4);
        ::close(fd);
    });
    return fds[0];
}

std::size_t addressSpaceInUse() {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// An answer line far longer than memory allows is read through, keeping only what an answer
// holds; the next line is read whole. In a child whose address space may grow by 64 MiB only.
TEST(ConsoleFrontend, AnEndlessAnswerLineTakesNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own reservations make an address-space limit meaningless";
#endif
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::size_t room = addressSpaceInUse() + (std::size_t{64} << 20);
        const struct rlimit limit = {room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        SharedText console;
        std::FILE* err = std::fopen("/dev/null", "w");
        std::thread writer;
        EventQueue queue;
        StandardInput input(endlessLine(writer), queue);
        ConsoleFrontend frontend(console, input, err, err);
        const bool cut = frontend.readLine(u"") == std::u16string(255, u'x');
        const bool next = frontend.readLine(u"") == u"ok";
        writer.join();
        ::_exit(cut && next ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Bridge, ASendRunsOnTheUiThreadAndWaitsForIt) {
    QtUiLoop loop;
    Bridge bridge(loop);
    std::thread::id ranOn;
    bool sent = false;
    std::thread applet([&] { sent = bridge.send([&] { ranOn = std::this_thread::get_id(); }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn != std::thread::id(); }, 5000));
    applet.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Bridge, ClosingCancelsAQueuedSendAndLaterSendsReturnAtOnce) {
    QtUiLoop loop;
    Bridge bridge(loop);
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
    QtUiLoop loop;
    Bridge bridge(loop);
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
    EXPECT_EQ(line.screenshotPath, c.screenshot);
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

