// The console window "Zintra Console": the console text in a large edit control, kept
// scrolled to its end, catching up by appending what was added instead of resetting the text.
#pragma once

#include <QDialog>

#include "runtime/host/shared_text.h"

class QPlainTextEdit;

namespace zintra {

class ConsoleWindow : public QDialog {
  public:
    ConsoleWindow(const SharedText& text, QSize screenSize, QWidget* parent);

    // Shows what the console text gained (or became, after a clear) since the last look.
    void catchUp();
    QString shownText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void scrollToEnd();

    const SharedText& m_text;
    SharedText::Cursor m_cursor;
    QPlainTextEdit* m_edit;
};

// The console window and the About window share their placement: the window at 10,10 and
// 0.75 of the screen in each direction, the edit control at 10,10 inside and 25 by 45 smaller.
void placeLikeConsole(QWidget& window, QWidget& edit, QSize screenSize);
// The console text as an edit control shows it: a line break is "\r\n" in the text; a "\r"
// on its own breaks nothing and is not shown.
QString shownConsoleText(std::u16string_view text);

}  // namespace zintra
