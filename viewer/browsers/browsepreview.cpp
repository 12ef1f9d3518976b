/*
 * Paints a browser's preview. imageFor loads the image of a path once and keeps it until another
 * path is asked for, applying any saved windowing. paint draws the image's first frame centred and
 * scaled into the given rectangle on black.
 */
#include "viewer/browsers/browsepreview.h"

#include "imagelib/gravon32.h"
#include "platform/devicecontext.h"
#include "viewer/core/viewparams.h"

#include <QPainter>

namespace tavion {

// Fits the width first, then the height. For a 232 by 232 inner and a 512 by 256 bitmap, fh is
// 116, so the destination is 232 wide, 116 high and starts 58 pixels down. A 256 by 512 bitmap
// gets 116 by 232, starting 58 pixels in.
platform::RECT previewDestination(const QRect& inner, int w, int h) {
    const int W = inner.width();
    const int H = inner.height();
    const int fh = W * h / w;
    int dw = W;
    int dh = fh;
    if (H < fh) {
        dh = H;
        dw = w * H / h;
    }
    platform::RECT destination{};
    destination.left = inner.left() + (W - dw + 1) / 2;
    destination.top = inner.top() + (H - (dh - 1)) / 2;
    destination.right = destination.left + dw - 1;
    destination.bottom = destination.top + dh - 1;
    return destination;
}

BrowsePreview::BrowsePreview() = default;
BrowsePreview::~BrowsePreview() = default;

KVT_DicomImage* BrowsePreview::imageFor(const QString& path) {
    if (image_ && cachedPath_ == path) {
        return image_.get();
    }
    // The cache is emptied before loading, so a file that fails to load leaves nothing cached and
    // is tried again on the next call.
    image_.reset();
    cachedPath_.clear();
    auto image = std::make_unique<KVT_DicomImage>();
    if (!image->LoadFrom(path.toLocal8Bit().constData())) {
        return nullptr;
    }
    const ViewParams params = loadViewParams(path);
    if (params.found) {
        image->SetWindowing(params.width, params.level);
    }
    image_ = std::move(image);
    cachedPath_ = path;
    return image_.get();
}

bool BrowsePreview::paint(QPainter& painter, const QRect& inner, const QString& path) {
    painter.fillRect(inner, Qt::black);
    KVT_DicomImage* image = imageFor(path);
    if (!image) {
        return false;
    }
    void* dib = image->GetHDib(0);
    if (!dib) {
        return true;
    }
    const int w = kvGetDibWidth(dib);
    const int h = kvGetDibHeight(dib);
    if (w <= 0 || h <= 0 || inner.isEmpty()) {
        return true;
    }
    platform::RECT destination = previewDestination(inner, w, h);
    platform::RECT source{0, 0, w, h};
    platform::DeviceContext dc(&painter, platform::DeviceKind::Screen);
    platform::HPALETTE palette = kvAcceptPalettes(&dc) ? kvMakeDibPalette(dib) : nullptr;
    kvPaintDib(&dc, &destination, dib, &source, palette);
    if (palette) {
        platform::deletePalette(palette);
    }
    return true;
}

} // namespace tavion
