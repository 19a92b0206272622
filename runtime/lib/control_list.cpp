// The control list.
#include "runtime/lib/control_list.h"

#include <QPainter>

#include "runtime/lib/control_widgets.h"
#include "runtime/lib/gui_host.h"
#include "runtime/lib/host.h"

namespace zintra {

bool ControlList::add(const ControlRequest& request, Host& host, GuiHost& gui) {
    // The full check comes before m_count is incremented, so a refused add leaves the list
    // unchanged.
    if (m_count == kCapacity) {
        host.debugOutput("Control " + std::to_string(request.id) +
                         " not created: the control list is full (100 controls)\n");
        return false;
    }
    // The entry is appended and counted even when there is no control parent; its widget is then
    // null, so find returns null for that identifier while add still answers true.
    Entry& entry = m_entries[static_cast<std::size_t>(m_count++)];
    entry.id = request.id;
    QWidget* parent = gui.controlParent();
    entry.widget = parent ? createControlWidget(request, *parent, gui) : nullptr;
    return true;
}

void ControlList::removeRange(int first, int last) {
    for (int i = 0; i < m_count;) {
        Entry& entry = m_entries[static_cast<std::size_t>(i)];
        if (entry.id < first || entry.id > last) {
            ++i;
            continue;
        }
        if (entry.widget) destroyControlWidget(*entry.widget);
        // Moves the last entry into the gap without advancing i, so the moved entry is tested too:
        // ids 5, 7, 9 with removeRange(5, 5) leave 9 at index 0, count 2, and index 0 is checked
        // again.
        entry = m_entries[static_cast<std::size_t>(--m_count)];
        // Resetting the vacated slot clears its QPointer, so slots at or beyond m_count never keep
        // a widget.
        m_entries[static_cast<std::size_t>(m_count)] = Entry{};
    }
}

QWidget* ControlList::find(int id) const {
    for (int i = 0; i < m_count; ++i)
        if (m_entries[static_cast<std::size_t>(i)].id == id)
            return m_entries[static_cast<std::size_t>(i)].widget;
    return nullptr;
}

std::optional<int> ControlList::idOf(const QWidget* widget) const {
    if (!widget) return std::nullopt;
    for (int i = 0; i < m_count; ++i)
        if (m_entries[static_cast<std::size_t>(i)].widget == widget)
            return m_entries[static_cast<std::size_t>(i)].id;
    return std::nullopt;
}

void ControlList::paint(QPainter& painter) const {
    for (int i = 0; i < m_count; ++i) {
        QWidget* widget = m_entries[static_cast<std::size_t>(i)].widget;
        // Hidden controls are skipped, and a null QPointer means the widget is already gone.
        if (widget && !widget->isHidden()) widget->render(&painter, widget->pos());
    }
}

}  // namespace zintra
