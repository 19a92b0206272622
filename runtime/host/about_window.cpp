// The About window.
#include "runtime/host/about_window.h"

#include <QKeyEvent>
#include <QTextEdit>

#include "runtime/host/console_window.h"

namespace zintra {

AboutWindow::AboutWindow(const QString& text, QSize screenSize, QWidget* parent)
    : OkOnlyDialog(parent), m_edit(new QTextEdit(this)) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QTextEdit::NoWrap);
    m_edit->setPlainText(text);
    // Selecting all before aligning centres every line of the text, not just the cursor's
    // paragraph.
    m_edit->selectAll();
    m_edit->setAlignment(Qt::AlignHCenter);
    // Moving the cursor to the start drops the selection and shows the text from its top.
    m_edit->moveCursor(QTextCursor::Start);
    // The window gets the same position and proportions as the console window.
    placeLikeConsole(*this, *m_edit, screenSize);
}

QString AboutWindow::shownText() const {
    return m_edit->toPlainText();
}

}  // namespace zintra
