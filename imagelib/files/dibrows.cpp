/*
 * Maps picture row numbers onto the bottom-up rows of a PackedDib and builds 8-bit grey bitmaps.
 */
#include "dibrows.h"

#include "imagelib/bitmap/dibpixels.h"

namespace gravon {

void rgbRowTopDown(const platform::DibLayout& dib, int y, std::uint8_t* out) {
    // Picture row 0 is stored row height − 1: with height 4, picture row 1 reads stored row 2.
    dibRgbRow(dib, dib.height - 1 - y, out);
}

void* newGreyDib(std::int64_t width, std::int64_t height) {
    void* dib = platform::newPackedDib(width, height, 8, 256);
    platform::LockedBlock block(dib);
    // The ramp is written only when the block yields a layout.
    if (const std::optional<platform::DibLayout> layout = platform::describeDib(block))
        for (int i = 0; i < 256; ++i) {
            const auto grey = static_cast<std::uint8_t>(i);
            layout->table[i] = {grey, grey, grey, 0};
        }
    return dib;
}

} // namespace gravon
