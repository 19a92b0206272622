// Dialog units from the dialog's font.
#include "runtime/host/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace zintra {

// Each value is multiplied before the integer division, so it rounds down. For example, with
// average width 6 and height 16, the units (4,8,40,16) become (6,16,60,32).
QRect fromDialogUnits(const QWidget& dialog, QRect units) {
    const QFontMetrics metrics(dialog.font());
    const int across = metrics.averageCharWidth();
    const int down = metrics.height();
    return {units.x() * across / 4, units.y() * down / 8, units.width() * across / 4,
            units.height() * down / 8};
}

}  // namespace zintra
