// The control kinds and the messages common to all of them.
#include "runtime/lib/control_widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "runtime/lib/gui_host.h"

namespace zintra {

namespace {

// The platform's notification codes, the high 16 bits of a control's WM_COMMAND. Only a click
// (0) queues a command event; the others only record the identifier as the command id.
constexpr std::uint32_t kClicked = 0;
constexpr std::uint32_t kListSelectionChanged = 1;
constexpr std::uint32_t kListDoubleClicked = 2;
constexpr std::uint32_t kEditChanged = 0x300;

QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// An automatic check box: a click checks an unchecked box and unchecks any other, so the
// third state is reached only by cbxset.
class CheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
};

// An automatic radio button: a click checks it and unchecks every other radio button of the
// window (no control has the group style, so they are all one group). Qt's own exclusivity is
// off, because cbxset must be able to check several and to uncheck the checked one.
class RadioButton : public QRadioButton {
  public:
    RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
        setAutoExclusive(false);
    }

  protected:
    void nextCheckState() override {
        setChecked(true);
        for (QRadioButton* other :
             parentWidget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != this) other->setChecked(false);
    }
};

QWidget* makeWidget(const ControlRequest& request, QWidget& parent, GuiHost& gui) {
    const auto command = [&gui, id = static_cast<std::uint32_t>(request.id) & 0xFFFF](
                             std::uint32_t notification) { gui.command(notification << 16 | id); };
    const QString caption = toQString(request.caption);
    switch (request.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(caption, &parent);
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [command] { command(kClicked); });
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new CheckBox(caption, &parent);
            QObject::connect(box, &QAbstractButton::clicked, box, [command] { command(kClicked); });
            return box;
        }
        case ControlKind::RadioButton: {
            auto* radio = new RadioButton(caption, &parent);
            QObject::connect(radio, &QAbstractButton::clicked, radio,
                             [command] { command(kClicked); });
            return radio;
        }
        case ControlKind::EditBox: {
            auto* edit = new QLineEdit(&parent);
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [command] { command(kEditChanged); });
            return edit;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(&parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                             [command] { command(kListSelectionChanged); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                             [command] { command(kListDoubleClicked); });
            return list;
        }
    }
    return nullptr;
}

}  // namespace

QWidget* createControlWidget(const ControlRequest& request, QWidget& parent, GuiHost& gui) {
    QWidget* widget = makeWidget(request, parent, gui);
    widget->setGeometry(request.x, request.y, request.width, request.height);
    widget->show();
    return widget;
}

void destroyControlWidget(QWidget& widget) {
    widget.hide();
    widget.deleteLater();
}

void setCheckState(QWidget* widget, int state) {
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setCheckState(state == 0    ? Qt::Unchecked
                           : state == -1 ? Qt::PartiallyChecked
                                         : Qt::Checked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        radio->setChecked(state != 0 && state != -1);
    }
}

int checkState(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
        switch (box->checkState()) {
            case Qt::Checked:
                return 1;
            case Qt::PartiallyChecked:
                return -1;
            case Qt::Unchecked:
                return 0;
        }
    }
    if (const auto* radio = qobject_cast<const QRadioButton*>(widget))
        return radio->isChecked() ? 1 : 0;
    return 0;
}

void setWindowText(QWidget* widget, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (widget)
        widget->setWindowTitle(text);
}

QString windowText(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    return widget ? widget->windowTitle() : QString();
}

}  // namespace zintra
