/*
 * Draws the tray icons and drives a QSystemTrayIcon: setIcon turns a string number into a picture
 * and a tooltip, and tray activations go to handleNotification, which uses the menu's first action
 * as the default.
 */
#include "trayicon.h"

#include "providerstrings.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace nimbre {
namespace {

// The platform's tray takes at most 63 characters of tooltip.
constexpr int kToolTipLimit = 63;

} // namespace

QIcon providerIcon(int number) {
    // Each status number has its own fill colour; any other number, such as 2, gets the blue one.
    const QColor fill = number == kTipListening   ? QColor(40, 160, 60)
                        : number == kTipReceiving ? QColor(230, 140, 20)
                        : number == kTipInactive  ? QColor(140, 140, 140)
                                                  : QColor(30, 80, 160);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(3, 3, 26, 26);
    painter.setPen(Qt::white);
    painter.setFont(QFont("Sans", 14, QFont::Bold));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "N");
    return QIcon(pixmap);
}

CTrayIcon::CTrayIcon(int menuResource, QMenu* menu, QObject* parent)
    : QObject(parent), menuResource_(menuResource), menu_(menu) {
    connect(&icon_, &QSystemTrayIcon::activated, this, &CTrayIcon::handleNotification);
}

void CTrayIcon::setIcon(int number) {
    number_ = number;
    // Zero hides the icon and clears the tooltip, and iconNumber then reports 0.
    if (number == 0) {
        toolTip_.clear();
        icon_.hide();
        return;
    }
    toolTip_ = providerString(number).left(kToolTipLimit);
    icon_.setIcon(providerIcon(number));
    icon_.setToolTip(toolTip_);
    // With no system tray the icon keeps its picture and tooltip but is never shown.
    if (trayAvailable())
        icon_.show();
}

void CTrayIcon::handleNotification(QSystemTrayIcon::ActivationReason reason) {
    // Without a menu, or with an empty one, clicks are ignored.
    if (!menu_ || menu_->actions().isEmpty())
        return;
    QAction* first = menu_->actions().first();
    if (reason == QSystemTrayIcon::Trigger) {
        if (window_)
            window_->activateWindow();
        menu_->setDefaultAction(first);
        menu_->popup(QCursor::pos());
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        first->trigger();
    }
}

} // namespace nimbre
