// The input window.
#include "runtime/host/input_window.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "runtime/host/dialog_units.h"

namespace zintra {

InputWindow::InputWindow(std::u16string_view prompt, QWidget* parent)
    : OkOnlyDialog(parent), m_edit(new QLineEdit(this)) {
    // The caption is the prompt cut to 255 UTF-16 units; an empty prompt gives "GETS".
    const std::u16string_view caption = prompt.substr(0, kTextLimit);
    setWindowTitle(caption.empty() ? QStringLiteral("GETS")
                                   : QString::fromUtf16(caption.data(),
                                                        static_cast<qsizetype>(caption.size())));
    setModal(true);
    m_edit->setMaxLength(kTextLimit);
    // The size is fixed at 183 by 29 dialog units, converted for this dialog's font.
    setFixedSize(fromDialogUnits(*this, {0, 0, 183, 29}).size());
    m_edit->setGeometry(fromDialogUnits(*this, {7, 7, 169, 15}));
    m_edit->setFocus();
}

std::u16string InputWindow::answer() const {
    // The limit is applied again here. QString lengths count UTF-16 units, so 255 is a count of
    // units, not of characters.
    const QString text = m_edit->text().left(kTextLimit);
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace zintra
