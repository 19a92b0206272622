// The picture at the top of the compiler dialog and the window's icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zintra {

// 150 x 40 pixels, as the original's bitmap.
QPixmap zintraLogo();

// The program's icon, the same picture as its desktop icon, at 16 and 32 pixels.
QIcon zintraIcon();

}  // namespace zintra
