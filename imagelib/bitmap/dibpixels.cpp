/*
 * Expands one stored row of a PackedDib into red, green, blue triplets, directly for 24-bit rows
 * and through the colour table otherwise.
 */
#include "dibpixels.h"

namespace gravon {

void dibRgbRow(const platform::DibLayout& dib, int y, std::uint8_t* rgb) {
    const std::uint8_t* row = dib.bits + static_cast<std::size_t>(y) * dib.stride;
    for (int x = 0; x < dib.width; ++x, rgb += 3) {
        if (dib.bitCount == 24) {
            // Stored bytes run blue, green, red; they are reversed here.
            rgb[0] = row[3 * x + 2];
            rgb[1] = row[3 * x + 1];
            rgb[2] = row[3 * x];
            continue;
        }
        const unsigned index = platform::dibIndex(row, dib.bitCount, x);
        const platform::RGBQUAD colour =
            index < dib.colors ? dib.table[index] : platform::RGBQUAD{0, 0, 0, 0};
        rgb[0] = colour.rgbRed;
        rgb[1] = colour.rgbGreen;
        rgb[2] = colour.rgbBlue;
    }
}

} // namespace gravon
