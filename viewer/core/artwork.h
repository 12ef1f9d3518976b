// The viewer's own pictures, drawn in code at the screen's pixel density: the splash (bitmap
// 112), the About picture (141), the empty document's placeholder (154) and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tavion {

QPixmap splashBitmap();
QPixmap aboutBitmap();
QPixmap placeholderBitmap();
QIcon applicationIcon();

} // namespace tavion
