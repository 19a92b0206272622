// The About window: the About text, centred in a read-only edit control, placed like the
// console window. OK (Enter) or a close request ends it.
#pragma once

#include "runtime/host/ok_only_dialog.h"

class QTextEdit;

namespace zintra {

class AboutWindow : public OkOnlyDialog {
  public:
    AboutWindow(const QString& text, QSize screenSize, QWidget* parent);

    QString shownText() const;

  private:
    QTextEdit* m_edit;
};

}  // namespace zintra
