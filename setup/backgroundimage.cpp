/*
 * Draws the installer background in memory: a blue-to-black gradient with three pictures composed
 * on top. The pictures are painted on a pure blue canvas, and drawMasked turns each pure blue
 * pixel fully transparent before drawing, so the gradient shows around the cross-section and the
 * title. The third picture has its own dark fill and is drawn opaque. The masked pictures switch
 * antialiasing off, so their edges hold no blend of blue that the exact colour match would miss.
 */
#include "setup/backgroundimage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace setup {
namespace {

// Pure blue: the canvas colour of the masked pictures and the one colour drawMasked removes.
const QColor kTransparent(0, 0, 255);

// An opaque picture of the given size, filled with one colour for the pictures to be drawn on.
QImage canvas(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Draws `picture` with every pure blue pixel left out.
void drawMasked(QPainter& painter, int x, int y, const QImage& picture) {
    // The picture gets an alpha channel so that left-out pixels can be made fully transparent;
    // only the RGB bits are compared, whatever the alpha.
    QImage withAlpha = picture.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < withAlpha.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(withAlpha.scanLine(row));
        for (int col = 0; col < withAlpha.width(); ++col)
            if ((pixels[col] & 0xFFFFFF) == (kTransparent.rgb() & 0xFFFFFF))
                pixels[col] = 0;
    }
    painter.drawImage(x, y, withAlpha);
}

} // namespace

// A head cross-section as a scanner shows it: skull ring, brain and ventricles.
QImage crossSectionPicture() {
    QImage image = canvas(220, 260, kTransparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    QRectF head(20, 20, 180, 220);
    painter.setBrush(QColor(235, 235, 225));
    painter.drawEllipse(head);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawEllipse(head.adjusted(12, 12, -12, -12));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QRectF(82, 95, 22, 60));
    painter.drawEllipse(QRectF(116, 95, 22, 60));
    painter.setBrush(QColor(170, 170, 160));
    painter.drawEllipse(QRectF(60, 170, 100, 40));
    return image;
}

QImage titlePicture() {
    QFont font("DejaVu Sans", 48, QFont::Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    const QString title = QStringLiteral("Tavion Setup");
    QRect bounds = QFontMetrics(font).boundingRect(title);
    QImage image = canvas(bounds.width() + 40, bounds.height() + 20, kTransparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(image.rect(), Qt::AlignCenter, title);
    return image;
}

QImage makerPicture() {
    QImage image = canvas(200, 60, QColor(16, 38, 63));
    QPainter painter(&image);
    painter.setPen(QColor(208, 226, 234));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    QFont font("DejaVu Sans", 16, QFont::Bold);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Korva"));
    return image;
}

QImage backgroundImage(const QSize& size) {
    const int width = size.width(), height = size.height();
    QImage image(size, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        // Blue falls from 255 at the top towards 0: for a height of 768, row 384 gets 255 -
        // 97920/768 = 255 - 127 = 128.
        QRgb colour = qRgb(0, 0, 255 - (row * 255) / height);
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        std::fill(pixels, pixels + width, colour);
    }
    QPainter painter(&image);
    QImage first = crossSectionPicture(), second = titlePicture(), third = makerPicture();
    // The first picture's x is measured from the screen's height, as the original layout has it.
    drawMasked(painter, (height - first.height()) / 3, height - first.height(), first);
    drawMasked(painter, (width - second.width()) / 2, 10, second);
    painter.drawImage(width - third.width(), height - third.height(), third);
    return image;
}

} // namespace setup
