// Input events to platform messages.
#include "runtime/host/message_translation.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "runtime/host/virtual_keys.h"

namespace zintra {

namespace {

// Only the left button counts, as the pen. Presses and releases of other buttons, and moves with
// no left button held, give an empty list. Each message carries the point in lParam and 0 in
// wParam.
std::vector<QueuedMessage> penMessages(const QMouseEvent& e, ReceiverKind receiver) {
    const QPoint p = e.position().toPoint();
    // For example, the point (10, 20) gives 0x0014000A.
    const std::uint32_t lParam = pointParam(p.x(), p.y());
    switch (e.type()) {
        case QEvent::MouseButtonPress:
            if (e.button() != Qt::LeftButton) return {};
            return {{message::kLButtonDown, 0, lParam}};
        case QEvent::MouseButtonRelease:
            if (e.button() != Qt::LeftButton) return {};
            return {{message::kLButtonUp, 0, lParam}};
        case QEvent::MouseButtonDblClick:
            if (e.button() != Qt::LeftButton) return {};
            // In a double click, Qt's double-click event takes the place of the second press, so
            // it still becomes a single pen-down message of the kind the receiver expects.
            return {{receiver == ReceiverKind::HostWindow ? message::kLButtonDown
                                                          : message::kLButtonDblClk,
                     0, lParam}};
        case QEvent::MouseMove:
            // The pen moves only while it touches the screen.
            if (!(e.buttons() & Qt::LeftButton)) return {};
            return {{message::kMouseMove, 0, lParam}};
        default:
            return {};
    }
}

// A release gives kKeyUp with the key's code. A press gives kKeyDown first, then one kChar per
// QChar of the typed text. A shifted A with text "A" gives kKeyDown, then kChar 0x41. A key that
// types nothing, such as an arrow, gives kKeyDown alone. Auto-repeated presses are kept, so each
// repeat sends its characters again.
std::vector<QueuedMessage> keyMessages(const QKeyEvent& e) {
    const std::uint32_t code = virtualKeyCode(e.key());
    if (e.type() == QEvent::KeyRelease) {
        if (e.isAutoRepeat()) return {};
        return {{message::kKeyUp, code, 0}};
    }
    std::vector<QueuedMessage> messages{{message::kKeyDown, code, 0}};
    for (QChar c : e.text())
        messages.push_back({message::kChar, c.unicode(), 0});
    return messages;
}

}  // namespace

// Each coordinate keeps only its low 16 bits. So x = -1 becomes 0xFFFF in the low half, and a
// coordinate of 65536 wraps to 0.
std::uint32_t pointParam(int x, int y) {
    return (static_cast<std::uint32_t>(y) & 0xFFFF) << 16 |
           (static_cast<std::uint32_t>(x) & 0xFFFF);
}

std::vector<QueuedMessage> platformMessages(const QEvent& event, ReceiverKind receiver) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // The casts are valid because the event type was checked first.
            return penMessages(static_cast<const QMouseEvent&>(event), receiver);
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyMessages(static_cast<const QKeyEvent&>(event));
        default:
            return {};
    }
}

}  // namespace zintra
