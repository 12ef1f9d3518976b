#include "setup/backgroundwindow.h"

#include "setup/backgroundimage.h"

#include <QPaintEvent>
#include <QPainter>

namespace setup {

BackgroundWindow::BackgroundWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("idScreenWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundWindow::paintEvent(QPaintEvent* event) {
    if (image_.size() != size())
        image_ = backgroundImage(size());
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

} // namespace setup
