// A dialog whose only ways out are OK (Enter) and a close request: Escape, which would cancel,
// does nothing. The About window and the input window of gets are such dialogs.
#pragma once

#include <QDialog>
#include <QKeyEvent>

namespace zintra {

class OkOnlyDialog : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) return;
        QDialog::keyPressEvent(event);
    }
};

}  // namespace zintra
