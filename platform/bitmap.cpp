/*
 * Creates, frees and looks up HBITMAPs through one process-wide registry that takes ownership of
 * each Bitmap, so only handles it issued resolve to an image.
 */
#include "bitmap.h"

#include "handleregistry.h"

namespace platform {
namespace {

HandleRegistry<Bitmap>& bitmaps() {
    static HandleRegistry<Bitmap> registry;
    return registry;
}

} // namespace

HBITMAP createBitmap(const QImage& image) {
    if (image.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->image = image.convertToFormat(QImage::Format_RGB32);
    // A failed conversion gives a null image, and then no handle is made.
    if (bitmap->image.isNull())
        return nullptr;
    return bitmaps().add(std::move(bitmap));
}

bool deleteBitmap(HBITMAP bitmap) {
    return bitmaps().remove(bitmap);
}

const QImage* bitmapImage(HBITMAP bitmap) {
    return bitmaps().with(bitmap, static_cast<const QImage*>(nullptr),
                          [](Bitmap& b) { return static_cast<const QImage*>(&b.image); });
}

} // namespace platform
