// The five control kinds as Qt widgets: how each is made and shown, how its clicks and other
// notifications reach the host as commands, and the platform's control messages that work on
// any control (check state, window text). UI thread only; every function takes a null widget
// as the platform takes a message sent to no window.
#pragma once

#include <QString>
#include <QWidget>

#include "runtime/lib/control_list.h"

namespace zintra {

// A caption holds at most 254 characters, as the control entry's buffer does.
inline constexpr std::size_t kCaptionLimit = 254;

// Made, placed and shown over parent, its notifications connected to host.command.
QWidget* createControlWidget(const ControlRequest& request, QWidget& parent, GuiHost& gui);
// Hidden at once and deleted once the event loop is back, so that a control may be removed
// while one of its own signals (a click that opened a modal window) is still running.
void destroyControlWidget(QWidget& widget);

// BM_SETCHECK: 0 unchecked, -1 indeterminate, anything else checked. Only check boxes and
// radio buttons have a check state; radio buttons have no third state (-1 leaves them
// unchecked), and setting one checked does not uncheck the others.
void setCheckState(QWidget* widget, int state);
// BM_GETCHECK: 1 checked, 0 unchecked (or no check state at all), -1 indeterminate.
int checkState(const QWidget* widget);

// WM_SETTEXT and WM_GETTEXT: the caption of a button-like control, the text of an edit box; a
// list box keeps a text that it never shows.
void setWindowText(QWidget* widget, const QString& text);
QString windowText(const QWidget* widget);

}  // namespace zintra
