// Answers the modal windows a dialog command opens, from inside their own event loops: each
// message box is recorded and closed with OK, each file picker gets the next queued answer.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QFileDialog>
#include <QString>
#include <QTimer>

namespace zintra::test {

struct ShownBox {
    QString caption;
    QString text;
    bool okOnly = false;
};

struct ShownPicker {
    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

class ModalAnswerer {
  public:
    ModalAnswerer();

    // The path to choose in the next picker; the empty text cancels it.
    void answerPicker(const QString& path) { m_pickerAnswers.push_back(path); }

    std::vector<ShownBox> boxes;
    std::vector<ShownPicker> pickers;

  private:
    void answer();

    QTimer m_timer;
    std::deque<QString> m_pickerAnswers;
};

// Processes events until the predicate holds or the time is up.
bool waitFor(const std::function<bool()>& predicate, int ms = 10000);

}  // namespace zintra::test
