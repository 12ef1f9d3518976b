#include "setup/backgroundwindow.h"

#include "setup/backgroundimage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace setup {

BackgroundWindow::BackgroundWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("idScreenWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The whole screen from the start: the window system makes a window full-screen only later,
    // and the first dialog centres itself on the window as it is when the dialog opens.
    setGeometry(screen()->geometry());
}

void BackgroundWindow::paintEvent(QPaintEvent* event) {
    if (image_.size() != size())
        image_ = backgroundImage(size());
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

} // namespace setup
