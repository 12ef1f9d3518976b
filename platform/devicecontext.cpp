/*
 * Implements DeviceContext over three sources: a paint device it opens its own QPainter on, a
 * painter that is already active, or nothing at all for the screen description. Resolution queries
 * use the device when there is one. Otherwise they use the primary screen when a GUI application
 * exists, and failing that 96 dpi and a ratio of 1. Palette and stretch mode are only stored; the
 * stretch mode affects painting only by turning on smooth scaling in HALFTONE.
 */
#include "devicecontext.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

namespace platform {
namespace {

// What the GDI assumes of a screen when none can be asked.
constexpr int fallbackDpi = 96;

// qobject_cast gives null under a plain QCoreApplication or with no application, so callers fall
// back to the defaults instead of asking for a screen.
QScreen* primaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

} // namespace

DeviceContext::DeviceContext(QPaintDevice* device, DeviceKind kind) : kind_(kind), device_(device) {
    if (device_) {
        ownPainter_ = std::make_unique<QPainter>();
        // If begin fails, painter_ stays null and every drawing call returns 0, but the device
        // still answers resolution queries.
        if (ownPainter_->begin(device_))
            painter_ = ownPainter_.get();
    }
}

DeviceContext::DeviceContext(QPainter* painter, DeviceKind kind)
    : kind_(kind), device_(painter ? painter->device() : nullptr), painter_(painter) {}

DeviceContext::DeviceContext() = default;

DeviceContext::~DeviceContext() {
    if (ownPainter_ && ownPainter_->isActive())
        ownPainter_->end();
}

int DeviceContext::dpiX() const {
    if (device_)
        return device_->logicalDpiX();
    QScreen* screen = primaryScreen();
    // Rounds the fractional logical dpi to the nearest integer, e.g. 143.6 becomes 144.
    return screen ? int(screen->logicalDotsPerInchX() + 0.5) : fallbackDpi;
}

int DeviceContext::dpiY() const {
    if (device_)
        return device_->logicalDpiY();
    QScreen* screen = primaryScreen();
    return screen ? int(screen->logicalDotsPerInchY() + 0.5) : fallbackDpi;
}

double DeviceContext::devicePixelRatio() const {
    if (device_)
        return device_->devicePixelRatioF();
    QScreen* screen = primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

HPALETTE DeviceContext::selectPalette(HPALETTE palette) {
    HPALETTE previous = palette_;
    palette_ = palette;
    return previous;
}

int DeviceContext::setStretchMode(int mode) {
    // A mode outside 1 to 4 returns 0 and keeps the current mode.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int previous = stretchMode_;
    stretchMode_ = mode;
    return previous;
}

int DeviceContext::drawImage(QPoint destination, const QImage& image, const QRect& source) {
    QRect clipped = source.intersected(image.rect());
    if (!painter_ || image.isNull() || clipped.isEmpty())
        return 0;
    // A source partly outside the image keeps its other pixels where they would have been.
    painter_->drawImage(destination + (clipped.topLeft() - source.topLeft()), image, clipped);
    return clipped.height();
}

int DeviceContext::stretchImage(const QRect& destination, const QImage& image,
                                const QRect& source) {
    if (!painter_ || image.isNull() || destination.isEmpty() || source.isEmpty())
        return 0;
    QRect clipped = source.intersected(image.rect());
    if (clipped.isEmpty())
        return 0;
    // The part of the destination that the part of the source inside the image maps to.
    double scaleX = double(destination.width()) / source.width();
    double scaleY = double(destination.height()) / source.height();
    // For example, a source at x -10 and 100 wide, stretched onto a destination at x 0 and 200
    // wide, has scale 2 and is clipped to x 0, so the target starts at x 20.
    QRectF target(destination.x() + (clipped.x() - source.x()) * scaleX,
                  destination.y() + (clipped.y() - source.y()) * scaleY, clipped.width() * scaleX,
                  clipped.height() * scaleY);
    // save and restore keep the smoothing hint from outliving this call on a painter the caller
    // may share.
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == HALFTONE);
    painter_->drawImage(target, image, QRectF(clipped));
    painter_->restore();
    return clipped.height();
}

} // namespace platform
