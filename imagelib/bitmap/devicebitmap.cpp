/*
 * Converts between PackedDibs and screen bitmaps through a QImage. kvMakeBitmap goes through
 * platform::dibImage and createBitmap. kvMakeBitmapAndPalette also builds a palette with
 * kvMakeDibPalette and keeps it selected into the device context only while the bitmap is made.
 * kvMakeDib copies a bitmap's image into a new 24-bit PackedDib, row by row.
 */
#include "devicebitmap.h"

#include "imagelib/bitmap/dibpalette.h"
#include "platform/dibimage.h"
#include "platform/diblayout.h"

#include <QImage>
#include <cstring>

platform::HBITMAP kvMakeBitmap(void* dib, platform::HPALETTE) {
    const QImage image = platform::dibImage(dib);
    return image.isNull() ? nullptr : platform::createBitmap(image);
}

int kvMakeBitmapAndPalette(platform::HDC dc, void* dib, platform::HBITMAP* bitmap,
                           platform::HPALETTE* palette) {
    if (!bitmap || !palette)
        return 0;
    platform::HPALETTE made = kvMakeDibPalette(dib);
    // The palette is selected only when there is both a device context and a palette, and the
    // previous palette is selected again right after the conversion.
    platform::HPALETTE previous = dc && made ? dc->selectPalette(made) : nullptr;
    platform::HBITMAP converted = kvMakeBitmap(dib, made);
    if (dc && made)
        dc->selectPalette(previous);
    // On failure the palette made above is deleted, and neither output is written.
    if (!converted) {
        platform::deletePalette(made);
        return 0;
    }
    *bitmap = converted;
    *palette = made;
    return 1;
}

void* kvMakeDib(platform::HBITMAP bitmap, platform::HPALETTE) {
    const QImage* source = platform::bitmapImage(bitmap);
    if (!source || source->isNull())
        return nullptr;
    // The true-colour displays of today have no palette to map through; 24 bits keep every
    // colour and are the deepest form that the rest of the library reads.
    const QImage image = source->convertToFormat(QImage::Format_BGR888);
    // A 24-bit PackedDib with no colour table entries, sized to the converted image.
    void* dib = platform::newPackedDib(image.width(), image.height(), 24, 0);
    if (!dib || image.isNull()) {
        platform::globalFree(dib);
        return nullptr;
    }
    platform::LockedBlock block(dib);
    const platform::DibLayout layout = *platform::describeDib(block);
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 3;
    // PackedDib rows are stored bottom-up, so image row y goes to row height-1-y. For a height of
    // 10, image row 0 lands in row 9. Only width*3 bytes are copied per row, because the stride
    // may include padding.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(layout.bits + static_cast<std::size_t>(image.height() - 1 - y) * layout.stride,
                    image.constScanLine(y), rowBytes);
    return dib;
}
