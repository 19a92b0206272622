// Closing the host window at each moment of an applet's life ends the runtime well within the
// shutdown's grace period plus a little, with the applet thread gone and nothing left waiting.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>

#include "core/builtin_catalogue.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/libraries.h"
#include "tests/runtime/host/host_fixture.h"

namespace zintra::test {
namespace {

// A hang is what these tests catch; the limit is far above the 1000 ms grace on purpose.
constexpr int kHangLimitMs = 4000;

// The system library's sleep is not part of the host; this stand-in sleeps the way the host
// offers it to built-ins that wait.
void sleepStandIn(Machine& machine) {
    const std::int32_t ms = machine.popInt();
    Host::of(machine).sleepUnlessStopped(std::chrono::milliseconds(ms));
    machine.setResultNone();
}

struct Moment {
    const char* name;
    Script (*applet)();
    bool opensModal;  // the applet waits for a modal window, which the close happens inside
};

Script computing() {
    Script s;
    const int loop = s.label();
    s.putsl(u"ready").bind(loop).jump(loop);
    return s;
}

Script waitingIn(const char* builtin, std::int32_t argument, bool hasArgument) {
    Script s;
    s.putsl(u"ready");
    if (hasArgument) s.number(argument);
    s.run(builtin).putsl(u"after").halt();
    return s;
}

Script inEvent() {
    return waitingIn("event", 1, true);
}
Script inWaitp() {
    return waitingIn("waitp", 0, false);
}
Script inGetc() {
    return waitingIn("getc", 0, false);
}
Script inSleep() {
    return waitingIn("sleep", 60000, true);
}
Script inShowconsole() {
    return waitingIn("showconsole", 0, false);
}
Script inShowabout() {
    return waitingIn("showabout", 0, false);
}

Script inGets() {
    Script s;
    s.putsl(u"ready").text(u"Name?").run("gets").putsl(u"after").halt();
    return s;
}

Script inMessageBox() {
    Script s;
    s.putsl(u"ready").text(u"t").text(u"c").number(2).number(3).run("MessageBox");
    s.putsl(u"after").halt();
    return s;
}

Script inAlert() {
    Script s;
    s.putsl(u"ready").text(u"stop").run("alert").putsl(u"after").halt();
    return s;
}

// Requests to the window, one after the other, as a control-building applet makes them.
Script inWindowRequests() {
    Script s;
    const int loop = s.label();
    s.putsl(u"ready").bind(loop).number(3).number(1000).run("settimer").jump(loop);
    return s;
}

class ShutdownMoment : public HostFixture, public testing::WithParamInterface<Moment> {};

TEST_P(ShutdownMoment, ClosingTheWindowEndsTheRuntime) {
    const Moment m = GetParam();
    HandlerTable handlers = makeHandlerTable();
    bindHandlers(handlers, {{builtinIndex("sleep"), &sleepStandIn}});
    QElapsedTimer clock;
    if (m.opensModal) {
        onNextModal([&](QWidget&) {
            clock.start();
            window().close();
        });
    }
    start(m.applet(), &handlers);
    ASSERT_TRUE(waitForConsole(u"ready"));
    if (!m.opensModal) {
        QTest::qWait(100);  // the applet is now inside its wait
        clock.start();
        window().close();
    }
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }, kHangLimitMs)) << m.name;
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(*exitCode(), 0);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(runtime().waitForAppletEnd(std::chrono::milliseconds(0)))
        << m.name << ": the applet thread outlived the shutdown";
    EXPECT_EQ(console().find(u"after"), std::u16string::npos)
        << m.name << ": the applet ran on after the shutdown";
    std::printf("[ measure  ] %s: closed after %lld ms\n", m.name, static_cast<long long>(elapsed));
}

INSTANTIATE_TEST_SUITE_P(
    EachMoment, ShutdownMoment,
    testing::Values(Moment{"computing", &computing, false}, Moment{"event", &inEvent, false},
                    Moment{"waitp", &inWaitp, false}, Moment{"getc", &inGetc, false},
                    Moment{"sleep", &inSleep, false},
                    Moment{"windowRequests", &inWindowRequests, false},
                    Moment{"gets", &inGets, true}, Moment{"MessageBox", &inMessageBox, true},
                    Moment{"alert", &inAlert, true}, Moment{"showconsole", &inShowconsole, true},
                    Moment{"showabout", &inShowabout, true}),
    [](const testing::TestParamInfo<Moment>& row) { return std::string(row.param.name); });

TEST_F(HostFixture, AnAppletThatAlreadyEndedClosesAtOnce) {
    Script s;
    s.putsl(u"done").halt();
    start(s);
    ASSERT_TRUE(waitForConsole(u"done"));
    ASSERT_TRUE(runtime().waitForAppletEnd(std::chrono::seconds(5)));
    QElapsedTimer clock;
    clock.start();
    window().close();
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }, kHangLimitMs));
    // No grace period is needed when there is no applet left to stop.
    EXPECT_LT(clock.elapsed(), HostRuntime::kShutdownGrace.count());
}

TEST_F(HostFixture, AClosingWindowStaysOpenDuringTheGraceWhileTheAppletStillRuns) {
    // A built-in that ignores the run flag: the window waits out the whole grace period.
    HandlerTable handlers = makeHandlerTable();
    bindHandlers(handlers,
                 {{builtinIndex("sleep"), [](Machine& machine) {
                       std::this_thread::sleep_for(std::chrono::milliseconds(machine.popInt()));
                       machine.setResultNone();
                   }}});
    Script s;
    s.putsl(u"ready").number(1500).run("sleep").halt();
    start(s, &handlers);
    ASSERT_TRUE(waitForConsole(u"ready"));
    window().close();
    QTest::qWait(300);
    EXPECT_FALSE(exitCode().has_value());
    ASSERT_TRUE(waitFor([&] { return exitCode().has_value(); }, kHangLimitMs));
    EXPECT_EQ(*exitCode(), 0);
}

}  // namespace
}  // namespace zintra::test
