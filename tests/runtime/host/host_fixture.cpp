// The in-process host fixture.
#include "tests/runtime/host/host_fixture.h"

#include <QTest>
#include <QTimer>

#include "runtime/host/host_application.h"
#include "runtime/lib/libraries.h"

namespace zintra::test {

namespace {

// The fixture assumes the running QCoreApplication is a HostApplication, and both message hooks
// are installed on that one shared instance.
HostApplication& application() {
    return *static_cast<HostApplication*>(QCoreApplication::instance());
}

}  // namespace

void HostFixture::TearDown() {
    // The hooks capture this and use m_window and m_runtime, so they are removed before either is
    // destroyed.
    application().clearMessageHook();
    if (m_runtime) {
        // The wait is bounded to 5 s. A timeout is recorded as a failure, but teardown still goes
        // on.
        EXPECT_TRUE(m_runtime->waitForAppletEnd(std::chrono::seconds(5)));
    }
    // The window is reset before the runtime because it was built with a reference to the runtime.
    m_window.reset();
    m_runtime.reset();
}

void HostFixture::start(const Script& script, const HandlerTable* handlers) {
    // Each start writes t.app into the per-test temporary directory, so later starts in the same
    // test overwrite it.
    const std::string path = m_dir.filePath(QStringLiteral("t.app")).toStdString();
    script.write(path);
    // With a null table the default from makeHandlerTable is used. Because the runtime is created
    // here, startPath reuses it instead of building its own.
    m_runtime = std::make_unique<HostRuntime>(RuntimeOptions{}, kScreen,
                                              handlers ? *handlers : makeHandlerTable());
    startPath(path);
}

void HostFixture::startPath(const std::string& path, bool show) {
    // This is only reached when startPath is called directly; the runtime then gets the default
    // handler table.
    if (!m_runtime)
        m_runtime = std::make_unique<HostRuntime>(RuntimeOptions{}, kScreen, makeHandlerTable());
    m_window = std::make_unique<HostWindow>(*m_runtime, kScreen);
    m_runtime->attachWindow(*m_window);
    // exitCode() stays empty until the runtime reports that it has finished.
    m_runtime->setFinishedHandler([this](int code) { m_exitCode = code; });
    // The first hook passes input events to the window. The second pushes queued messages into the
    // runtime's event queue.
    application().setMessageHook(
        [this](QWidget& receiver, const QEvent& event) {
            return m_window->inputMessages(receiver, event);
        },
        [this](const QueuedMessage& m) { m_runtime->queue().push(m); });
    // Tests of hidden or console runs pass false. Otherwise the applet starts only once the window
    // is exposed, so input the test sends reaches a mapped window.
    if (show) {
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The runtime starts last, so the window, hooks and finish handler are already in place; a
    // modal window opened during start runs inside this call.
    m_runtime->start(path);
}

bool HostFixture::waitFor(const std::function<bool()>& predicate, int ms) {
    // qWaitFor keeps processing events while it polls, so bridge sends and modal windows are
    // served during the wait.
    return QTest::qWaitFor(predicate, ms);
}

bool HostFixture::waitForConsole(std::u16string_view text, int ms) {
    return waitFor([&] { return console().find(text) != std::u16string::npos; }, ms);
}

std::vector<std::u16string> HostFixture::consoleLines() const {
    std::vector<std::u16string> lines;
    const std::u16string text = console();
    std::size_t from = 0;
    // For "a\r\nb\r\nc" the result is {"a","b"}: text after the last break is not a line yet.
    for (std::size_t at; (at = text.find(u"\r\n", from)) != std::u16string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

void HostFixture::onNextModal(std::function<void(QWidget&)> action) {
    // This is reset so that modalHandled reflects only this request.
    m_modalHandled = false;
    // Parenting to m_pollers deletes timers that never found a modal window when the fixture goes
    // away.
    auto* poll = new QTimer(&m_pollers);
    // Because poll is the context object, the connection ends when the timer is deleted.
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        // If there is no modal window yet, or it is not yet visible, the timer keeps polling.
        if (!modal || !modal->isVisible()) return;
        // The timer is stopped before the action runs, because the action runs inside the modal
        // window's loop and may itself call onNextModal. deleteLater is needed because this code
        // is inside the timer's own slot.
        poll->stop();
        poll->deleteLater();
        m_modalHandled = true;
        action(*modal);
    });
    // The timer fires only while some event loop runs, such as waitFor or the modal window's own
    // loop.
    poll->start(10);
}

}  // namespace zintra::test
