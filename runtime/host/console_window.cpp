// The console window.
#include "runtime/host/console_window.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace zintra {

void placeLikeConsole(QWidget& window, QWidget& edit, QSize screenSize) {
    const int width = static_cast<int>(0.75 * screenSize.width());
    const int height = static_cast<int>(0.75 * screenSize.height());
    window.move(10, 10);
    window.resize(width, height);
    edit.setGeometry(10, 10, static_cast<int>(0.75 * screenSize.width() - 25),
                     static_cast<int>(0.75 * screenSize.height() - 45));
}

QString shownConsoleText(std::u16string_view text) {
    QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    shown.remove(QChar(u'\r'));
    return shown;
}

ConsoleWindow::ConsoleWindow(const SharedText& text, QSize screenSize, QWidget* parent)
    : QDialog(parent), m_text(text), m_edit(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Zintra Console"));
    setModal(true);
    // Read-only: the window appends what the applet adds, so a user's edit would be out of
    // step with the console text.
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFrameShape(QFrame::NoFrame);
    placeLikeConsole(*this, *m_edit, screenSize);
    m_edit->setPlainText(shownConsoleText(m_text.snapshot(m_cursor)));
    scrollToEnd();
}

void ConsoleWindow::catchUp() {
    SharedText::Change change = m_text.changeSince(m_cursor);
    if (change.replace) {
        m_edit->setPlainText(shownConsoleText(change.text));
    } else if (!change.text.empty()) {
        QTextCursor end(m_edit->document());
        end.movePosition(QTextCursor::End);
        end.insertText(shownConsoleText(change.text));
    }
    scrollToEnd();
}

QString ConsoleWindow::shownText() const {
    return m_edit->toPlainText();
}

void ConsoleWindow::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape are the dialog's OK and Cancel commands, which it consumes: only a
    // close request ends it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void ConsoleWindow::scrollToEnd() {
    m_edit->moveCursor(QTextCursor::End);
    m_edit->ensureCursorVisible();
}

}  // namespace zintra
