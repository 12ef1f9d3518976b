#include "viewer/core/splashwnd.h"

#include "viewer/core/artwork.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>

namespace tavion {

namespace {
bool splashEnabled = true;
QPointer<CSplashWnd> shown;
} // namespace

void CSplashWnd::enableSplashScreen(bool enable) {
    splashEnabled = enable;
}

void CSplashWnd::showSplashScreen(QWidget* mainWindow) {
    if (!splashEnabled || shown)
        return;
    shown = new CSplashWnd(mainWindow);
    shown->show();
    shown->raise();
}

CSplashWnd* CSplashWnd::current() {
    return shown.data();
}

CSplashWnd::CSplashWnd(QWidget* mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      bitmap_(splashBitmap()), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("splash112"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    const QSize size = bitmap_.deviceIndependentSize().toSize();
    setFixedSize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CSplashWnd::hideSplashScreen);
    timer_.start(kTimeoutMs);
    qApp->installEventFilter(this);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, bitmap_);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override keeps the key from running an accelerator; the key press
        // that follows is swallowed below.
        event->accept();
        hideSplashScreen();
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        hideSplashScreen();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void CSplashWnd::hideSplashScreen() {
    if (dismissed_)
        return;
    dismissed_ = true;
    timer_.stop();
    hide();
    // The filter stays until the object is gone (after the event that removed it has been
    // delivered), so a key press whose override closed the splash is swallowed as well.
    deleteLater();
    if (mainWindow_)
        mainWindow_->repaint();
}

} // namespace tavion
