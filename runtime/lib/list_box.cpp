// The list-box messages.
#include "runtime/lib/list_box.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace zintra {

namespace {

constexpr int kError = -1;

QListWidget* listOf(QWidget* widget) {
    return qobject_cast<QListWidget*>(widget);
}

const QListWidget* listOf(const QWidget* widget) {
    return qobject_cast<const QListWidget*>(widget);
}

}  // namespace

// The binary search assumes the items are already in order. An item equal without case moves low
// past it, so the new item lands after its equals; e.g. items "a","B","c" and text "b": middle 1
// compares equal, so low becomes 2; then middle 2 ("c") is greater, so high becomes 2, and "b"
// goes in at 2.
int listAddSorted(QWidget* widget, const QString& text) {
    QListWidget* list = listOf(widget);
    if (!list) return 0;
    int low = 0;
    int high = list->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (QString::compare(text, list->item(middle)->text(), Qt::CaseInsensitive) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    list->insertItem(low, text);
    return low;
}

int listInsert(QWidget* widget, int index, const QString& text) {
    QListWidget* list = listOf(widget);
    if (!list) return 0;
    // -1 becomes count, so the item is appended; with an empty list both give index 0.
    if (index == -1) index = list->count();
    if (index < 0 || index > list->count()) return kError;
    list->insertItem(index, text);
    return index;
}

int listDelete(QWidget* widget, int index) {
    QListWidget* list = listOf(widget);
    if (!list) return 0;
    // Checked before the blocker so that a bad index returns at once and removes nothing.
    if (index < 0 || index >= list->count()) return kError;
    // Only the user's changes of the selection notify the host window.
    const QSignalBlocker quiet(list);
    delete list->takeItem(index);
    return list->count();
}

void listReset(QWidget* widget) {
    if (QListWidget* list = listOf(widget)) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int listCount(const QWidget* widget) {
    const QListWidget* list = listOf(widget);
    return list ? list->count() : 0;
}

int listCurrent(const QWidget* widget) {
    const QListWidget* list = listOf(widget);
    if (!list) return 0;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? kError : list->row(selected.front());
}

int listSetCurrent(QWidget* widget, int index) {
    QListWidget* list = listOf(widget);
    if (!list) return 0;
    // The check comes before clearSelection, so an index that names no item leaves the current
    // selection as it was.
    if (index != -1 && (index < 0 || index >= list->count())) return kError;
    const QSignalBlocker quiet(list);
    list->clearSelection();
    if (index == -1) return kError;
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

QString listText(const QWidget* widget, int index) {
    const QListWidget* list = listOf(widget);
    if (!list || index < 0 || index >= list->count()) return {};
    return list->item(index)->text();
}

int listFind(const QWidget* widget, int start, const QString& text) {
    const QListWidget* list = listOf(widget);
    if (!list) return 0;
    const int count = list->count();
    if (count == 0) return kError;
    // Any start outside -1..count-1 is treated as -1, so the search begins at item 0.
    if (start < -1 || start >= count) start = -1;
    for (int step = 1; step <= count; ++step) {
        // From start + 1 round to start itself; e.g. count 3, start 1 visits items 2, 0, 1.
        const int index = (start + step) % count;
        // Prefix match, so an empty text matches the first item visited.
        if (list->item(index)->text().startsWith(text, Qt::CaseInsensitive)) return index;
    }
    return kError;
}

}  // namespace zintra
