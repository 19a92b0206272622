// The applet's controls: at most 100 entries, each a Qt widget over the host window's client
// area, known by the identifier the applet chose. It lives on the UI thread; the applet thread
// reaches it only through the host's send, so no lookup ever overlaps a change.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

class QPainter;

namespace zintra {

class GuiHost;
class Host;

enum class ControlKind { PushButton, CheckBox, RadioButton, EditBox, ListBox };

// What an add built-in asks for: the position and size in the client area's pixels, the
// identifier and, for the button-like kinds, the caption.
struct ControlRequest {
    ControlKind kind = ControlKind::PushButton;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int id = 0;
    std::u16string caption;
};

class ControlList {
  public:
    static constexpr int kCapacity = 100;

    ControlList() = default;
    ControlList(const ControlList&) = delete;
    ControlList& operator=(const ControlList&) = delete;

    // Creates the control over the host's control parent and appends it; its clicks and other
    // notifications reach the host as commands. Identifiers need not be unique. With 100
    // controls listed nothing is created, a debug line says why, and the answer is false.
    bool add(const ControlRequest& request, Host& host, GuiHost& gui);
    // Destroys and removes every control whose identifier lies in first to last (none when
    // first > last). Removal moves the last entry into the gap, so the list keeps no order.
    void removeRange(int first, int last);
    // The first control with the identifier, from index 0; null when none has it.
    QWidget* find(int id) const;
    // The identifier of the first entry whose control is widget.
    std::optional<int> idOf(const QWidget* widget) const;
    int count() const { return m_count; }
    // Draws every listed control at its place, for a picture of the client area.
    void paint(QPainter& painter) const;

  private:
    struct Entry {
        int id = 0;
        QPointer<QWidget> widget;  // null when the platform made none, or once it is gone
    };

    std::array<Entry, kCapacity> m_entries;
    int m_count = 0;
};

}  // namespace zintra
