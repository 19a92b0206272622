// The application object of znrun. Its one addition to QApplication is the message loop's
// hook: the messages an input event stands for are pushed after the event has been dispatched,
// as the original loop copied each message into the event queue after DispatchMessage.
#pragma once

#include <functional>
#include <vector>

#include <QApplication>

#include "runtime/lib/event_queue.h"

namespace zintra {

// Standard error belongs to the applet: Qt's messages go to the debug output, which shows them
// only when ZINTRA_DEBUG is set.
void routeQtMessagesToDebugOutput();

class HostApplication : public QApplication {
  public:
    // Says which messages an input event to a widget stands for (none for widgets outside the
    // host window). It runs before dispatch: a handler may move or delete the widget, and an
    // ignored pen event reaches the parent with its position changed.
    using Translate = std::function<std::vector<QueuedMessage>(QWidget&, const QEvent&)>;
    using Push = std::function<void(const QueuedMessage&)>;

    HostApplication(int& argc, char** argv);

    void setMessageHook(Translate translate, Push push);
    void clearMessageHook();

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    Translate m_translate;
    Push m_push;
};

}  // namespace zintra
