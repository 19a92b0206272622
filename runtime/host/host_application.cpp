// Translate, dispatch, then push.
#include "runtime/host/host_application.h"

#include <QWidget>

#include "platform/debug_output.h"

namespace zintra {

namespace {

// The message type and context are dropped, so every severity goes to the debug output the same
// way, with a newline added.
void qtMessageToDebugOutput(QtMsgType, const QMessageLogContext&, const QString& message) {
    debugOutput((message + QLatin1Char('\n')).toStdString());
}

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

void routeQtMessagesToDebugOutput() {
    qInstallMessageHandler(&qtMessageToDebugOutput);
}

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void HostApplication::setMessageHook(Translate translate, Push push) {
    m_translate = std::move(translate);
    m_push = std::move(push);
}

void HostApplication::clearMessageHook() {
    m_translate = nullptr;
    m_push = nullptr;
}

bool HostApplication::notify(QObject* receiver, QEvent* event) {
    // Only input events to widgets are translated while a hook is set; everything else goes
    // straight to Qt.
    if (!m_translate || !receiver->isWidgetType() || !isInput(event->type()))
        return QApplication::notify(receiver, event);
    const std::vector<QueuedMessage> messages =
        m_translate(*static_cast<QWidget*>(receiver), *event);
    const bool handled = QApplication::notify(receiver, event);
    // The messages are a local copy and m_push is checked for each one, because a handler run
    // during dispatch may clear the hook.
    for (const QueuedMessage& m : messages)
        if (m_push) m_push(m);
    return handled;
}

}  // namespace zintra
