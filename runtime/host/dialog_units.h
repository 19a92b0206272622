// Dialog units, in which the original's dialog templates give their sizes, as pixels.
#pragma once

#include <QRect>

class QWidget;

namespace zintra {

// A dialog unit is a quarter of the font's average character width across and an eighth of
// its height down.
QRect fromDialogUnits(const QWidget& dialog, QRect units);

}  // namespace zintra
