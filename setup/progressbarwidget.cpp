#include "setup/progressbarwidget.h"

#include "setup/progressbarpainter.h"

#include <QPainter>

namespace setup {

ProgressBarWidget::ProgressBarWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 24);
}

void ProgressBarWidget::setProgress(std::uint64_t copied, std::uint64_t total) {
    copied_ = copied;
    total_ = total;
    repaint(); // the copy loop dispatches one event per block; paint now
}

void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::darkGray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    paintProgressBar(painter, rect(), copied_, total_);
}

} // namespace setup
