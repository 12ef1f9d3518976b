// Pixel reads of a PackedDib that every bit count shares: the colour-table index of a pixel
// and a row of colours, for the converters that turn bitmaps into other forms.
#pragma once

#include "imagelib/bitmap/dibaccess.h"

#include <cstdint>

namespace gravon {

// Colour-table index of pixel `x` of a 1, 4 or 8-bit row (high bits first, as stored).
inline unsigned dibIndex(const std::uint8_t* row, int bitCount, int x) {
    switch (bitCount) {
    case 8:
        return row[x];
    case 4:
        return x % 2 ? row[x / 2] & 0x0Fu : row[x / 2] >> 4u;
    default:
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    }
}

// Bitmap row `y` (counted from the bottom, as stored) as red, green, blue triplets; an index
// past the colour table shows black.
void dibRgbRow(const DibLayout& dib, int y, std::uint8_t* rgb);

} // namespace gravon
