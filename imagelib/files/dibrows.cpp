#include "dibrows.h"

namespace gravon {

void rgbRowTopDown(const DibLayout& dib, int y, std::uint8_t* out) {
    const std::uint8_t* row = topDownRow(dib, y);
    if (dib.bitCount == 24) {
        for (int x = 0; x < dib.width; ++x, row += 3, out += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
        return;
    }
    for (int x = 0; x < dib.width; ++x, out += 3) {
        const platform::RGBQUAD colour =
            row[x] < dib.colors ? dib.table[row[x]] : platform::RGBQUAD{0, 0, 0, 0};
        out[0] = colour.rgbRed;
        out[1] = colour.rgbGreen;
        out[2] = colour.rgbBlue;
    }
}

} // namespace gravon

namespace gravon {

void* newGreyDib(std::int64_t width, std::int64_t height) {
    void* dib = newPackedDib(width, height, 8, 256);
    LockedBlock block(dib);
    if (const std::optional<DibLayout> layout = describeDib(block))
        for (int i = 0; i < 256; ++i) {
            const auto grey = static_cast<std::uint8_t>(i);
            layout->table[i] = {grey, grey, grey, 0};
        }
    return dib;
}

} // namespace gravon
