// Qt's input events on the host window and its controls as the platform messages the message
// loop copies into the event queue.
#pragma once

#include <vector>

#include "runtime/lib/event_queue.h"

class QEvent;

namespace zintra {

// The window class of the host window has no double-click style, so a double tap there arrives
// as a second pen down; the controls' classes have it and get WM_LBUTTONDBLCLK.
enum class ReceiverKind { HostWindow, Control };

// The messages one input event stands for, in the platform's order: a key press is WM_KEYDOWN
// followed by one WM_CHAR per UTF-16 unit it types; an auto-repeated release is dropped, as
// the platform repeats only WM_KEYDOWN. Events other than pen and key input give none.
std::vector<QueuedMessage> platformMessages(const QEvent& event, ReceiverKind receiver);

// The lParam of a pen message: x in the low 16 bits, y in the high 16 bits.
std::uint32_t pointParam(int x, int y);

}  // namespace zintra
