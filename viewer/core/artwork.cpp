/*
 * Draws the viewer's pictures with QPainter instead of loading them from files. paintPixmap makes
 * a transparent pixmap of the logical size times the pixel ratio and hands its painter to a
 * drawing function. The splash, About and placeholder pictures use the application's ratio; the
 * icon uses ratio 1 at three sizes. drawMark scales every part of the shared slice emblem from its
 * box, so the same code serves a 16-pixel icon and a 140-pixel picture. fillGradient and
 * fontOfSize give the shared navy-to-teal background and the typeface.
 */
#include "viewer/core/artwork.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <functional>

namespace tavion {

namespace {

const QColor kNavy(16, 38, 64);
const QColor kTeal(28, 104, 120);
const QColor kMist(208, 226, 234);

qreal screenPixelRatio() {
    // qApp is null before the application object exists; a ratio of 1.0 is used then.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// A picture of `size` logical pixels painted by `draw` at the given pixel ratio.
QPixmap paintPixmap(QSize size, qreal ratio, const std::function<void(QPainter&)>& draw) {
    // Example: 300 by 84 at ratio 2 gives a 600 by 168 pixmap that reports a 300 by 84
    // device-independent size, so callers lay it out in logical pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    return pixmap;
}

// The suite's mark: an axial slice (skull ring, brain, ventricles) inside `box`.
void drawMark(QPainter& painter, const QRectF& box, const QColor& ink) {
    painter.save();
    // The head is inset 12% on each side and 4% at top and bottom. Example: a 120 by 140 box gives
    // a 91.2 by 128.8 ellipse.
    const QRectF head = box.adjusted(box.width() * 0.12, box.height() * 0.04,
                                     -box.width() * 0.12, -box.height() * 0.04);
    QRadialGradient brain(head.center(), head.width() / 2);
    brain.setColorAt(0.0, QColor(150, 150, 150));
    brain.setColorAt(1.0, QColor(70, 70, 70));
    // The outline is a fourteenth of the box width, with 1 as the floor. A 120-wide box gives
    // about 8.6; a 12.8-wide icon box gives 1.
    painter.setPen(QPen(ink, qMax(1.0, box.width() / 14)));
    painter.setBrush(brain);
    painter.drawEllipse(head);
    // The lateral ventricles: two dark crescents leaning apart, either side of the midline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 28, 28));
    const qreal w = head.width();
    const qreal h = head.height();
    // Each crescent is moved to 10% of the head width off the centre, toward its side, and 2% up.
    // It is turned 18 degrees with that side's sign, so the two mirror each other. Because it is
    // drawn centred on the origin, it turns about its own centre.
    for (int side : {-1, 1}) {
        painter.save();
        painter.translate(head.center() + QPointF(side * w * 0.10, -h * 0.02));
        painter.rotate(side * 18.0);
        painter.drawEllipse(QRectF(-w * 0.045, -h * 0.17, w * 0.09, h * 0.34));
        painter.restore();
    }
    // The midline is drawn in two pieces that stop 22% above and 20% below the centre, leaving a
    // gap where the ventricles sit.
    painter.setPen(QPen(QColor(40, 40, 40), qMax(0.8, w / 90)));
    painter.drawLine(QPointF(head.center().x(), head.top() + h * 0.08),
                     QPointF(head.center().x(), head.center().y() - h * 0.22));
    painter.drawLine(QPointF(head.center().x(), head.center().y() + h * 0.20),
                     QPointF(head.center().x(), head.bottom() - h * 0.08));
    painter.restore();
}

void fillGradient(QPainter& painter, const QRectF& area) {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0.0, kNavy);
    gradient.setColorAt(1.0, kTeal);
    painter.fillRect(area, gradient);
}

QFont fontOfSize(qreal points, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

QPixmap splashBitmap() {
    const QSize size(440, 250);
    // size is captured by value, so the drawing uses the same 440 by 250 logical coordinates as
    // the pixmap.
    return paintPixmap(size, screenPixelRatio(), [size](QPainter& painter) {
        const QRectF area(QPointF(0, 0), size);
        fillGradient(painter, area);
        painter.setPen(QPen(kMist, 1));
        // The half-pixel inset puts the 1-pixel border on whole pixels inside the edge; drawn on
        // the edge, half of it would be clipped.
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
        drawMark(painter, QRectF(28, 50, 120, 140), kMist);
        painter.setPen(Qt::white);
        painter.setFont(fontOfSize(30, true));
        painter.drawText(QRectF(170, 60, 250, 50), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Tavion"));
        painter.setPen(kMist);
        painter.setFont(fontOfSize(11, false));
        painter.drawText(QRectF(172, 112, 250, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("DICOM image viewer"));
        painter.drawText(QRectF(172, 136, 250, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Version 2.33b"));
        painter.setFont(fontOfSize(9, false));
        // Right-aligned in a box that ends 16 pixels short of the right edge, 10 pixels above the
        // bottom (y 216 to 240).
        painter.drawText(QRectF(0, size.height() - 34, size.width() - 16, 24),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Korva suite"));
    });
}

QPixmap aboutBitmap() {
    const QSize size(300, 84);
    return paintPixmap(size, screenPixelRatio(), [size](QPainter& painter) {
        const QRectF area(QPointF(0, 0), size);
        fillGradient(painter, area);
        drawMark(painter, QRectF(14, 10, 56, 64), kMist);
        painter.setPen(Qt::white);
        painter.setFont(fontOfSize(18, true));
        painter.drawText(QRectF(84, 10, 210, 36), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Tavion"));
        painter.setPen(kMist);
        painter.setFont(fontOfSize(9, false));
        painter.drawText(QRectF(86, 46, 210, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Korva DICOM suite"));
    });
}

QPixmap placeholderBitmap() {
    const QSize size(256, 256);
    return paintPixmap(size, screenPixelRatio(), [size](QPainter& painter) {
        const QRectF area(QPointF(0, 0), size);
        painter.fillRect(area, QColor(12, 12, 12));
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        // Grid lines fall every 32 pixels, seven in each direction. The half-pixel offset keeps
        // each line on a single pixel column or row.
        for (int x = 32; x < size.width(); x += 32)
            painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, size.height()));
        for (int y = 32; y < size.height(); y += 32)
            painter.drawLine(QPointF(0, y + 0.5), QPointF(size.width(), y + 0.5));
        drawMark(painter, QRectF(68, 48, 120, 140), QColor(200, 200, 200));
        painter.setPen(QColor(170, 170, 170));
        painter.setFont(fontOfSize(10, false));
        painter.drawText(QRectF(0, 200, size.width(), 30), Qt::AlignCenter,
                         QStringLiteral("No image"));
    });
}

QIcon applicationIcon() {
    QIcon icon;
    // Three real sizes at ratio 1, so QIcon can pick the nearest one rather than scaling a single
    // picture; the corner radius is a sixth of the side.
    for (int side : {16, 32, 48}) {
        icon.addPixmap(paintPixmap(QSize(side, side), 1.0, [side](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kNavy);
            painter.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
            drawMark(painter, QRectF(side * 0.1, side * 0.05, side * 0.8, side * 0.9), kMist);
        }));
    }
    return icon;
}

} // namespace tavion
