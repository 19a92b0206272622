// The platform's list-box messages on a QListWidget. Indexes start at 0; -1 is the platform's
// error answer (no such item, not found). A widget that is not a list box, or none at all,
// answers 0 as the platform's default window procedure does. UI thread only.
#pragma once

#include <QString>

class QWidget;

namespace zintra {

// LB_ADDSTRING of a sorted list box: at the place found by a binary search with the platform's
// case-insensitive comparison (an equal item goes after); the new item's index.
int listAddSorted(QWidget* widget, const QString& text);
// LB_INSERTSTRING: before item index, -1 at the end, without sorting; the new item's index.
int listInsert(QWidget* widget, int index, const QString& text);
// LB_DELETESTRING: the number of items left.
int listDelete(QWidget* widget, int index);
// LB_RESETCONTENT.
void listReset(QWidget* widget);
int listCount(const QWidget* widget);
// LB_GETCURSEL: the selected item, -1 when none is.
int listCurrent(const QWidget* widget);
// LB_SETCURSEL: selects item index and answers it; -1 clears the selection and answers -1, as
// does an index that names no item (the selection then stays).
int listSetCurrent(QWidget* widget, int index);
// LB_GETTEXT: the item's text; empty when it names no item.
QString listText(const QWidget* widget, int index);
// LB_FINDSTRING: the first item after start (-1: from the first) whose text begins with text,
// compared without case, wrapping around and ending at start; -1 when none does.
int listFind(const QWidget* widget, int start, const QString& text);

}  // namespace zintra
