// The application of a viewer test program (a real CTavionApp, offscreen, with its settings
// and data in a temporary directory made before the first settings read) and the pictures of
// the windows a test exercises.
#pragma once

#include "viewer/core/tavionapp.h"

#include <QImage>
#include <QString>

class QMenu;
class QWidget;

namespace tavion::test {

// Made on first use; lives until the program ends.
CTavionApp& viewerApp();
// The temporary directory holding the settings ("config") and data ("data") of this run.
QString viewerTestDirectory();

// With KORVA_SCREENSHOT_DIR set, saves `widget` (or an image) there as "<name>.png".
void saveScreenshot(QWidget* widget, const QString& name);
void saveScreenshot(const QImage& image, const QString& name);
// The main window with `menu` open below its title in the menu bar, as one picture.
QImage windowWithMenuOpen(QWidget* window, QMenu* menu);

} // namespace tavion::test
