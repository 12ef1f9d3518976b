// Device-dependent bitmaps: what an HBITMAP points to. The pixels live in a QImage in the
// screen's format (32-bit RGB), so drawing and clipboard work go straight through Qt.
#pragma once

#include <QImage>

namespace platform {

struct Bitmap {
    QImage image;
};

using HBITMAP = Bitmap*;

// A new bitmap holding `image` converted to the screen's format; null for a null image.
HBITMAP createBitmap(const QImage& image);
// Frees the bitmap; false (and nothing done) for a null or unknown handle.
bool deleteBitmap(HBITMAP bitmap);
// The bitmap's image, or null for a null or unknown handle.
const QImage* bitmapImage(HBITMAP bitmap);
// Bits per pixel of the screen-compatible format (what GetObject reports as planes x bits).
constexpr int screenBitsPerPixel = 32;

} // namespace platform
