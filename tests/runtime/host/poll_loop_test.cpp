// The loop of console runs without the toolkit: calls posted from other threads, timers, a
// watched descriptor, and its end; and the bridge and the applet's timers on it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/host/applet_timers.h"
#include "runtime/host/bridge.h"
#include "runtime/host/poll_loop.h"
#include "runtime/lib/event_queue.h"

namespace zintra {
namespace {

using std::chrono::milliseconds;

// Calls are posted from another thread while run() may not have started yet, so post must queue
// them until the loop runs; the string "ab" shows that calls run in the order they were posted and
// that the loop stops after the call that quits, and run() returns the code given to quit.
TEST(PollLoop, RunsPostedCallsOnItsThreadInOrderUntilQuit) {
    PollLoop loop;
    std::string order;
    bool onLoopThread = false;
    std::thread other([&] {
        EXPECT_FALSE(loop.onLoopThread());
        loop.post([&] { order += 'a'; });
        loop.post([&] {
            order += 'b';
            // The flag is read inside the posted call so that the check happens on the thread that
            // runs it, not on the thread that posted it.
            onLoopThread = loop.onLoopThread();
            loop.quit(7);
        });
        loop.post([&] { order += 'c'; });  // after quit: never runs
    });
    EXPECT_EQ(loop.run(), 7);
    other.join();
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(onLoopThread);
}

TEST(PollLoop, TimersRepeatUntilKilledAndARunLaterRunsOnce) {
    PollLoop loop;
    int ticks = 0;
    int later = 0;
    int id = 0;
    // id is assigned before run() starts, and the callback captures it by reference, so the third
    // tick sees the real id and kills its own timer from inside its own callback.
    id = loop.startTimer(milliseconds(5), [&] {
        if (++ticks == 3) loop.killTimer(id);
    });
    ASSERT_NE(id, 0);
    loop.runLater(milliseconds(10), [&] { ++later; });
    const auto start = std::chrono::steady_clock::now();
    // At 60 ms the 5 ms timer would have fired about a dozen times. A count of exactly 3 therefore
    // proves that killTimer stopped it, and a count of exactly 1 for the 10 ms runLater proves
    // that runLater does not repeat.
    loop.runLater(milliseconds(60), [&] { loop.quit(0); });
    loop.run();
    // run() returns only from the quit posted for 60 ms, so at least that much time has passed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(60));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(later, 1);
}

TEST(PollLoop, AWatchedDescriptorCallsWhenReadableUntilUnwatched) {
    PollLoop loop;
    int fds[2];
    // O_NONBLOCK lets the callback's read loop empty the pipe and stop when no byte is left,
    // instead of blocking the loop's thread.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::string read;
    loop.watch(fds[0], [&] {
        char c = 0;
        // Reads every byte that is there. The 10 ms pause between writes usually makes two
        // callbacks, one for "x" and one for "y", but one callback that finds both bytes works
        // too.
        while (::read(fds[0], &c, 1) == 1)
            read += c;
        if (read == "xy") {
            loop.unwatch(fds[0]);
            loop.quit(0);
        }
    });
    std::thread writer([&] {
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        std::this_thread::sleep_for(milliseconds(10));
        ASSERT_EQ(::write(fds[1], "y", 1), 1);
    });
    loop.run();
    writer.join();
    EXPECT_EQ(read, "xy");
    ::close(fds[0]);
    ::close(fds[1]);
}

// A send from the applet thread waits for the loop; the applet's timers queue their events.
TEST(PollLoop, CarriesTheBridgeAndTheAppletTimers) {
    PollLoop loop;
    Bridge bridge(loop);
    EventQueue queue;
    AppletTimers timers(loop, queue);
    int result = 0;
    std::thread applet([&] {
        // send blocks the applet thread until the loop has run the call, so the timer is set
        // before the thread starts waiting on the queue.
        bridge.send([&] { result = timers.set(4, 10); });
        // A predicate that accepts anything takes the first queued message; here only the timer
        // puts messages on the queue.
        const std::optional<QueuedMessage> m = queue.waitAndTake([] { return true; });
        // m is captured by value because post does not wait, and the applet thread's local m may
        // be gone by the time the loop runs the call.
        bridge.post([&, m] {
            EXPECT_TRUE(m && m->number == message::kTimer && m->wParam == 4);
            EXPECT_EQ(timers.kill(4), 1);
            loop.quit(0);
        });
    });
    loop.run();
    applet.join();
    EXPECT_EQ(result, 4);
}

}  // namespace
}  // namespace zintra
