/*
 * Builds the single CTavionApp of a test program and helpers for pictures of its windows. On first
 * use, the application's config and data directories are pointed at subdirectories of a temporary
 * directory shared by the whole process. The screenshot helpers write PNG files only when
 * KORVA_SCREENSHOT_DIR is set. windowWithMenuOpen paints a grabbed menu onto a grab of its window.
 */
#include "viewertestapp.h"

#include "korva_test_support.h"

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace tavion::test {

namespace {

korva::test::TempDir& testDirectory() {
    // The directory is created once and never destroyed, so it stays valid for every caller until
    // the process ends.
    static auto* dir = new korva::test::TempDir("tavion-test");
    return *dir;
}

} // namespace

QString viewerTestDirectory() {
    return QString::fromStdString(testDirectory().path().string());
}

CTavionApp& viewerApp() {
    static CTavionApp* app = [] {
        const QString root = viewerTestDirectory();
        QDir().mkpath(root + "/config");
        QDir().mkpath(root + "/data");
        // The variables are set before the application is constructed, so any settings or data it
        // touches at start-up land in the temporary directory.
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        // These are static because the application keeps references to argc and argv, so they must
        // outlive it.
        static int argc = 1;
        static char name[] = "tavion-test";
        static char* argv[] = {name, nullptr};
        return new CTavionApp(argc, argv);
    }();
    return *app;
}

void saveScreenshot(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
}

void saveScreenshot(QWidget* widget, const QString& name) {
    if (!qEnvironmentVariableIsEmpty("KORVA_SCREENSHOT_DIR"))
        saveScreenshot(widget->grab().toImage(), name);
}

QImage windowWithMenuOpen(QWidget* window, QMenu* menu) {
    QImage picture = window->grab().toImage();
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    QPoint at(0, 0);
    if (mainWindow) {
        // The menu's title geometry in the menu bar is mapped into window coordinates, so the
        // grabbed menu is drawn just below its title. For any window that is not a QMainWindow,
        // the menu is drawn at the top-left corner.
        const QRect title = mainWindow->menuBar()->actionGeometry(menu->menuAction());
        at = mainWindow->menuBar()->mapTo(window, title.bottomLeft());
    }
    // A menu that was never shown has no final size or style yet, so both are settled before
    // grabbing it.
    menu->adjustSize();
    menu->ensurePolished();
    const QImage dropped = menu->grab().toImage();
    QPainter painter(&picture);
    painter.drawImage(at, dropped);
    return picture;
}

} // namespace tavion::test
