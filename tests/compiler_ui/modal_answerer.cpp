// Polling for the active modal window: the timer fires inside the nested event loop that the
// message box or picker runs.
#include "tests/compiler_ui/modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

namespace zintra::test {

ModalAnswerer::ModalAnswerer() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
    m_timer.start();
}

void ModalAnswerer::answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes.push_back(
            {box->windowTitle(), box->text(), box->standardButtons() == QMessageBox::Ok});
        box->button(QMessageBox::Ok)->click();
    } else if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
        pickers.push_back({picker->windowTitle(), picker->nameFilters(), picker->fileMode()});
        const QString path = m_pickerAnswers.empty() ? QString() : m_pickerAnswers.front();
        if (!m_pickerAnswers.empty()) m_pickerAnswers.pop_front();
        if (path.isEmpty()) {
            picker->reject();
        } else {
            picker->selectFile(path);
            static_cast<QDialog*>(picker)
                ->accept();  // QFileDialog hides it; the dialog checks the file
        }
    }
}

bool waitFor(const std::function<bool()>& predicate, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace zintra::test
