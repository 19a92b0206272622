// Qt's loop behind the UI loop interface.
#include "runtime/host/qt_ui_loop.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace zintra {

QtUiLoop::QtUiLoop() = default;

QtUiLoop::~QtUiLoop() = default;

void QtUiLoop::post(std::function<void()> f) {
    // With a queued connection, f runs later from the event loop of m_context's thread. This holds
    // even when post is called on that thread, so the caller never reenters itself.
    QMetaObject::invokeMethod(&m_context, std::move(f), Qt::QueuedConnection);
}

bool QtUiLoop::onLoopThread() const {
    return QThread::currentThread() == m_context.thread();
}

int QtUiLoop::startTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    // The timer is parented to m_context, so it is destroyed with it. Using m_context as the
    // connection context makes the tick run in its thread.
    auto* timer = new QTimer(&m_context);
    QObject::connect(timer, &QTimer::timeout, &m_context, std::move(tick));
    timer->start(interval);
    // A timer that did not start is removed and 0 is returned. Ids start at 1, so 0 never names a
    // timer.
    if (!timer->isActive()) {
        delete timer;
        return 0;
    }
    m_timers[++m_lastTimerId] = timer;
    return m_lastTimerId;
}

void QtUiLoop::killTimer(int id) {
    const auto found = m_timers.find(id);
    if (found == m_timers.end()) return;
    // A timer may be killed from its own tick: it goes once control is back in the loop.
    found->second->stop();
    found->second->deleteLater();
    m_timers.erase(found);
}

void QtUiLoop::runLater(std::chrono::milliseconds delay, std::function<void()> f) {
    // The call gets no id and cannot be cancelled. It is dropped only if m_context goes first.
    QTimer::singleShot(delay, &m_context, std::move(f));
}

void QtUiLoop::watch(int fd, std::function<void()> onReadable) {
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &m_context,
                     [f = std::move(onReadable)] { f(); });
    // Watching a descriptor that is already watched replaces its notifier and destroys the old
    // one.
    m_notifiers[fd] = std::move(notifier);
}

void QtUiLoop::unwatch(int fd) {
    // Erasing destroys the notifier, which ends its connection.
    m_notifiers.erase(fd);
}

}  // namespace zintra
