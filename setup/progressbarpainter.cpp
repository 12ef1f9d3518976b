/*
 * Paints the bar's fill and percentage inside a one-pixel frame drawn by the caller.
 */
#include "setup/progressbarpainter.h"

#include <QPainter>

namespace setup {

void paintProgressBar(QPainter& painter, const QRect& frame, std::uint64_t copied,
                      std::uint64_t total) {
    QRect bar = frame.adjusted(1, 1, -1, -1);
    if (bar.isEmpty())
        return;
    std::uint64_t done = total ? std::min(copied, total) : 0;
    // The done width scales with the clamped count: a 358-pixel bar at 1 of 4 bytes gets 89
    // pixels, and an unknown total paints all grey at 0%.
    int doneWidth = total ? int(std::uint64_t(bar.width()) * done / total) : 0;
    QRect donePart(bar.left(), bar.top(), doneWidth, bar.height());
    QRect restPart(bar.left() + doneWidth, bar.top(), bar.width() - doneWidth, bar.height());
    QString percent = QStringLiteral("%1%").arg(total ? int(done * 100 / total) : 0);

    painter.save();
    const std::pair<QRect, QColor> parts[] = {{donePart, QColor(0, 255, 0)},
                                              {restPart, QColor(192, 192, 192)}};
    for (const auto& [part, colour] : parts) {
        if (part.isEmpty())
            continue;
        // The clip lets the same centred text be drawn over each part without spilling onto the
        // other.
        painter.setClipRect(part);
        painter.fillRect(part, colour);
        painter.setPen(Qt::black);
        painter.drawText(bar, Qt::AlignCenter, percent);
    }
    painter.restore();
}

} // namespace setup
