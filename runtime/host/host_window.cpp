// The host window.
#include "runtime/host/host_window.h"

#include <cstdint>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>

#include "runtime/host/about_window.h"
#include "runtime/host/canvas.h"
#include "runtime/host/console_window.h"
#include "runtime/host/host_runtime.h"
#include "runtime/host/input_window.h"
#include "runtime/host/message_translation.h"

namespace zintra {

namespace {

QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::None:
            return QMessageBox::NoIcon;
    }
    // Reached only for a value outside the enumeration; the same holds for the fallback in
    // qtButtons.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return QMessageBox::Ok;
        case BoxButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case BoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case BoxButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

BoxAnswer answerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return BoxAnswer::Ok;
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        case QMessageBox::Cancel:
            return BoxAnswer::Cancel;
        default:
            // Any other button, including none at all, gives None.
            return BoxAnswer::None;
    }
}

}  // namespace

HostWindow::HostWindow(HostRuntime& runtime, QSize screenSize)
    : m_runtime(runtime),
      m_screenSize(screenSize),
      m_canvas(new Canvas(runtime.drawingSurface(), this)) {
    setWindowTitle(QStringLiteral("Zintra shell"));
    setCentralWidget(m_canvas);
    buildMenus();
    // Keys go to the canvas first, which inputMessages translates as messages to the host window.
    m_canvas->setFocus();
}

void HostWindow::buildMenus() {
    QMenu* program = menuBar()->addMenu(QStringLiteral("Program"));
    connect(program->addAction(QStringLiteral("About")), &QAction::triggered, this,
            [this] { command(command::kAbout); });
    connect(program->addAction(QStringLiteral("&Console")), &QAction::triggered, this,
            [this] { command(command::kConsole); });
    program->addSeparator();
    connect(program->addAction(QStringLiteral("&Quit")), &QAction::triggered, this,
            [this] { command(command::kQuit); });
    m_userMenu = menuBar()->addMenu(QStringLiteral("User"));
    // The User menu starts with one disabled "None" entry, tagged with kUserNone in its data.
    QAction* none = m_userMenu->addAction(QStringLiteral("None"));
    none->setEnabled(false);
    none->setData(command::kUserNone);
}

void HostWindow::command(std::uint32_t wParam) {
    // The command id is recorded before anything runs, so menu and guiid can read it. For example,
    // wParam 0x00010005 records id 5 but queues nothing, because its notification is 1.
    const std::uint32_t id = wParam & 0xFFFF;
    m_runtime.setCommandId(id);
    if (id == command::kQuit)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    if (id == command::kAbout) runAboutWindow();
    if (id == command::kConsole) runConsoleWindow();
    // About and Console run modal windows, so their command message is queued only after those
    // windows close.
    if ((wParam >> 16) == 0) m_runtime.queue().push({message::kCommand, wParam, 0});
}

void HostWindow::runAboutWindow() {
    AboutWindow about(toQString(m_runtime.aboutText().snapshot()), m_screenSize, this);
    about.exec();
    // The canvas is told it was covered by the closed window.
    m_canvas->uncovered();
}

void HostWindow::runConsoleWindow() {
    ConsoleWindow console(m_runtime.consoleText(), m_screenSize, this);
    // m_console points at this stack object only while exec runs, which is why refreshConsole and
    // closeConsole check it for null.
    m_console = &console;
    console.exec();
    m_console = nullptr;
    m_canvas->uncovered();
}

void HostWindow::refreshConsole() {
    if (m_console) m_console->catchUp();
}

void HostWindow::closeConsole() {
    if (m_console) m_console->close();
}

void HostWindow::notice(std::u16string_view text, std::u16string_view caption, BoxIcon icon) {
    QMessageBox box(qtIcon(icon), toQString(caption), toQString(text), QMessageBox::Ok, this);
    box.exec();
}

void HostWindow::alertBox(std::u16string_view text, std::u16string_view details) {
    // The window is shown first, so the box has a visible owner; ask does the same.
    show();
    QMessageBox box(qtIcon(BoxIcon::Warning), QStringLiteral("ALERT"), toQString(text),
                    QMessageBox::Ok, this);
    if (!details.empty()) box.setDetailedText(toQString(details));
    box.exec();
}

BoxAnswer HostWindow::ask(std::u16string_view text, std::u16string_view caption, BoxStyle style) {
    show();
    QMessageBox box(qtIcon(style.icon), toQString(caption), toQString(text),
                    qtButtons(style.buttons), this);
    box.exec();
    // No button clicked: the box was ended by a shutdown.
    if (!box.clickedButton()) return BoxAnswer::None;
    return answerOf(box.standardButton(box.clickedButton()));
}

std::u16string HostWindow::inputWindow(std::u16string_view prompt) {
    InputWindow input(prompt, this);
    input.exec();
    return input.answer();
}

void HostWindow::endModalWindows() {
    // Every visible top-level dialog is rejected, whatever its owner, so each exec waiting on one
    // returns.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
    }
}

std::vector<QueuedMessage> HostWindow::inputMessages(QWidget& receiver, const QEvent& event) const {
    // The canvas itself counts as the host window and any widget inside it as a control.
    // Everything else, such as the menu bar or a dialog, gives no messages.
    if (&receiver == m_canvas) return platformMessages(event, ReceiverKind::HostWindow);
    if (m_canvas->isAncestorOf(&receiver)) return platformMessages(event, ReceiverKind::Control);
    return {};
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The shutdown procedure destroys the window when the applet has had its time to stop.
    event->ignore();
    m_runtime.shutDown();
}

}  // namespace zintra
