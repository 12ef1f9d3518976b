/*
 * Draws the toolbar pictures in code with QPainter. drawingOf maps a command id to a drawing
 * function written in 16 × 15 logical units, or to an empty function for a command without a
 * picture. toolbarIcon renders that function through iconOf into pixmaps at 1× and 2× and gives a
 * null icon when there is nothing to draw. Shared colours and the triangle, navigation and
 * magnifier helpers are reused by several commands, so a change to them alters every picture that
 * uses them.
 */
#include "viewer/core/toolbaricons.h"

#include "viewer/core/commandids.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>

namespace tavion {

namespace {

// kInk is used for outlines and strokes. kBlue is used for the navigation arrows, the magnifier
// signs and the help circle.
const QColor kInk(32, 32, 32);
const QColor kBlue(30, 90, 170);

using Drawing = std::function<void(QPainter&)>;

QIcon iconOf(const Drawing& draw) {
    QIcon icon;
    // At ratio 2 the pixmap is 32 × 30 physical pixels. Setting the device pixel ratio keeps
    // drawing coordinates in 16 × 15 units, so one drawing serves both sizes.
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(kToolbarIconWidth, kToolbarIconHeight) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        // The painter is ended before addPixmap, so the icon receives the finished pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void triangle(QPainter& painter, qreal tipX, qreal baseX) {
    // The base is vertical, from y 3 to 12, with the tip at mid-height 7.5. The triangle points
    // right when tipX is greater than baseX.
    painter.drawPolygon(QPolygonF({QPointF(baseX, 3), QPointF(baseX, 12), QPointF(tipX, 7.5)}));
}

void navigation(QPainter& painter, bool forward, bool toEnd) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue);
    if (forward)
        triangle(painter, toEnd ? 11.5 : 12.5, toEnd ? 4.5 : 5);
    else
        triangle(painter, toEnd ? 4.5 : 3.5, toEnd ? 11.5 : 11);
    if (toEnd)
        painter.fillRect(forward ? QRectF(12, 3, 2, 9) : QRectF(2, 3, 2, 9), kBlue);
}

// Draws a lens centred at (6, 6) with a handle towards the lower right. "-" draws only the
// horizontal stroke, "+" draws both strokes, "1" draws only the vertical stroke, and any other
// text draws only the horizontal one.
void magnifier(QPainter& painter, const QString& sign) {
    painter.setPen(QPen(kInk, 1.2));
    painter.setBrush(QColor(225, 240, 255));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    painter.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 13.5));
    painter.setPen(QPen(kBlue, 1.4));
    const QPointF c(6, 6);
    if (sign != "1")
        painter.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
    if (sign == "+")
        painter.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
    if (sign == "1")
        painter.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
}

Drawing drawingOf(int command) {
    switch (command) {
    case CmdOpen:
        return [](QPainter& p) {
            p.setPen(QPen(QColor(120, 90, 10), 1));
            p.setBrush(QColor(240, 200, 80));
            // The back of the folder, with its tab, is drawn first. The lighter front flap,
            // slanted to the right, then covers its lower part.
            p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5),
                                     QPointF(13.5, 5), QPointF(13.5, 12.5), QPointF(1.5, 12.5)}));
            p.setBrush(QColor(250, 225, 130));
            p.drawPolygon(QPolygonF({QPointF(3.5, 7), QPointF(15.5, 7), QPointF(13.5, 12.5),
                                     QPointF(1.5, 12.5)}));
        };
    case CmdCopy:
        return [](QPainter& p) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 8, 9));
            // The second sheet is drawn after the first, so it covers the first sheet's corner and
            // carries the text lines.
            p.drawRect(QRectF(6.5, 4.5, 8, 9));
            p.setPen(QPen(QColor(120, 120, 120), 1));
            for (qreal y : {7.5, 9.5, 11.5})
                p.drawLine(QPointF(8, y), QPointF(13, y));
        };
    case CmdPrint:
        return [](QPainter& p) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            // The paper tray, the body and the output sheet are painted in that order, each
            // covering the one before. A green dot marks the status light.
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(190, 190, 190));
            p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 9.5, 7, 4));
            p.setPen(QPen(QColor(40, 160, 60), 1));
            p.drawPoint(QPointF(12.5, 7.5));
        };
    case CmdFirstImage:
        return [](QPainter& p) { navigation(p, false, true); };
    case CmdPreviousImage:
        return [](QPainter& p) { navigation(p, false, false); };
    case CmdNextImage:
        return [](QPainter& p) { navigation(p, true, false); };
    case CmdLastImage:
        return [](QPainter& p) { navigation(p, true, true); };
    case CmdMovie:
        return [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawRect(QRectF(1, 2, 14, 11));
            p.setBrush(Qt::white);
            // x runs 2, 5, 8, 11, giving four sprocket holes along the top and four along the
            // bottom of the film strip.
            for (qreal x = 2; x < 14; x += 3) {
                p.drawRect(QRectF(x, 3, 1.5, 1.5));
                p.drawRect(QRectF(x, 10.5, 1.5, 1.5));
            }
            p.setBrush(QColor(150, 200, 240));
            p.drawRect(QRectF(2.5, 5.5, 4.5, 4));
            p.drawRect(QRectF(9, 5.5, 4.5, 4));
        };
    case CmdPresetsPopup:
        return [](QPainter& p) {
            // The gradient runs from black at x 1 to white at x 15 across the bar. The two red
            // triangles above and below it point at the ramp.
            QLinearGradient ramp(QPointF(1, 0), QPointF(15, 0));
            ramp.setColorAt(0, Qt::black);
            ramp.setColorAt(1, Qt::white);
            p.setPen(QPen(kInk, 1));
            p.setBrush(ramp);
            p.drawRect(QRectF(1.5, 4.5, 13, 6));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 60, 40));
            p.drawPolygon(QPolygonF({QPointF(5, 1), QPointF(11, 1), QPointF(8, 4.5)}));
            p.drawPolygon(QPolygonF({QPointF(5, 14), QPointF(11, 14), QPointF(8, 10.5)}));
        };
    case CmdZoomIn:
        return [](QPainter& p) { magnifier(p, "+"); };
    case CmdNoZoom:
        return [](QPainter& p) { magnifier(p, "1"); };
    case CmdZoomOut:
        return [](QPainter& p) { magnifier(p, "-"); };
    case CmdPanMode:
        // Two crossing lines get a filled arrowhead at each of their four ends.
        return [](QPainter& p) {
            p.setPen(QPen(kInk, 1.2));
            p.drawLine(QPointF(8, 1.5), QPointF(8, 13.5));
            p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(5.5, 3.5), QPointF(10.5, 3.5)}));
            p.drawPolygon(QPolygonF({QPointF(8, 14.5), QPointF(5.5, 11.5), QPointF(10.5, 11.5)}));
            p.drawPolygon(QPolygonF({QPointF(0.5, 7.5), QPointF(3.5, 5), QPointF(3.5, 10)}));
            p.drawPolygon(QPolygonF({QPointF(15.5, 7.5), QPointF(12.5, 5), QPointF(12.5, 10)}));
        };
    case CmdHelpIndex:
        return [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1, 0.5, 14, 14));
            // A copy of the painter's font is made bold at 11 pixels, and the "?" is centred in
            // the same rectangle as the circle.
            QFont font = p.font();
            font.setPixelSize(11);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(1, 0.5, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        };
    default:
        // An empty function tells toolbarIcon that the command has no picture.
        return {};
    }
}

} // namespace

QIcon toolbarIcon(int command) {
    const Drawing drawing = drawingOf(command);
    // An empty std::function converts to false, which yields the null icon.
    return drawing ? iconOf(drawing) : QIcon();
}

} // namespace tavion
