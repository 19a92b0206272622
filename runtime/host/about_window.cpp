// The About window.
#include "runtime/host/about_window.h"

#include <QKeyEvent>
#include <QTextEdit>

#include "runtime/host/console_window.h"

namespace zintra {

AboutWindow::AboutWindow(const QString& text, QSize screenSize, QWidget* parent)
    : QDialog(parent), m_edit(new QTextEdit(this)) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QTextEdit::NoWrap);
    m_edit->setPlainText(text);
    m_edit->selectAll();
    m_edit->setAlignment(Qt::AlignHCenter);
    m_edit->moveCursor(QTextCursor::Start);
    placeLikeConsole(*this, *m_edit, screenSize);
}

QString AboutWindow::shownText() const {
    return m_edit->toPlainText();
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Cancel is not one of the About window's ways out.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace zintra
