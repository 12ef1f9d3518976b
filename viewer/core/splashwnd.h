// The picture shown at start-up (bitmap 112), centred on the screen for 30 seconds at most;
// any key or mouse button pressed in any window of the program removes it, and that key or
// click does nothing else.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tavion {

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;

    // Whether the splash may be shown at all (decided once from the command line).
    static void enableSplashScreen(bool enable);
    // Shows the splash over `mainWindow` unless it is disabled or already shown.
    static void showSplashScreen(QWidget* mainWindow);
    // The splash now shown, or null.
    static CSplashWnd* current();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CSplashWnd(QWidget* mainWindow);
    void hideSplashScreen();

    QPixmap bitmap_;
    QTimer timer_;
    QPointer<QWidget> mainWindow_;
    bool dismissed_ = false;
};

} // namespace tavion
