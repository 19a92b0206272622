// The About window: the About text, centred in a read-only edit control, placed like the
// console window. OK (Enter) or a close request ends it.
#pragma once

#include <QDialog>

class QTextEdit;

namespace zintra {

class AboutWindow : public QDialog {
  public:
    AboutWindow(const QString& text, QSize screenSize, QWidget* parent);

    QString shownText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QTextEdit* m_edit;
};

}  // namespace zintra
