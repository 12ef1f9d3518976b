// PackedDibs as Qt images, top row first, for painting and for device-dependent bitmaps:
// 8-bit and smaller bitmaps as indexed images with their colour table, 24-bit ones as BGR.
#pragma once

#include <QImage>

namespace platform {

// The whole bitmap in `dib`, or a null image for an invalid block. Motion JPEG frames made by
// the movie compressor are decoded, so that a compressed display bitmap still paints.
QImage dibImage(void* dib);

// Only the rows [firstRow, firstRow + rowCount) counted from the top, clipped to the bitmap:
// painting a part of a large bitmap converts no more than it shows. `firstRow` comes back
// as the first row actually converted.
QImage dibImageRows(void* dib, int& firstRow, int rowCount);

} // namespace platform
