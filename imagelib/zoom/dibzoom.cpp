#include "dibzoom.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/bitmap/dibpixels.h"
#include "imagelib/zoom/zoomfactor.h"
#include "platform/diblayout.h"

#include <cmath>
#include <cstring>
#include <vector>

using platform::DibLayout;
using platform::LockedBlock;

namespace {

// A factor that is a ratio of integers (pixel aspect 11\3 or 9\7) is not exact in binary: an
// output pixel whose source is a whole number may land a hair below it. The margin is far
// below any true fraction of a pixel.
constexpr double kWholePixelMargin = 1e-9;

std::vector<unsigned> sourceTable(int outLength, int inLength, double factor) {
    std::vector<unsigned> table(static_cast<std::size_t>(outLength));
    for (int i = 0; i < outLength; ++i) {
        const double source = std::trunc(i / factor + kWholePixelMargin);
        table[static_cast<std::size_t>(i)] =
            static_cast<unsigned>(source < inLength ? source : inLength - 1);
    }
    return table;
}

void scaleRow(const DibLayout& in, const std::uint8_t* source, std::uint8_t* dest,
              const std::vector<unsigned>& cols) {
    switch (in.bitCount) {
    case 4:
        for (std::size_t x = 0; x < cols.size(); ++x) {
            const auto value =
                static_cast<std::uint8_t>(platform::dibIndex(source, 4, static_cast<int>(cols[x])));
            dest[x / 2] |= x % 2 ? value : static_cast<std::uint8_t>(value << 4);
        }
        break;
    case 8:
        for (std::size_t x = 0; x < cols.size(); ++x)
            dest[x] = source[cols[x]];
        break;
    default:
        for (std::size_t x = 0; x < cols.size(); ++x)
            std::memcpy(dest + 3 * x, source + 3 * std::size_t{cols[x]}, 3);
        break;
    }
}

} // namespace

void* kvDuplicateZoomDib(void* dib, double xFactor, double yFactor) {
    LockedBlock source(dib);
    if (!source || source.size() == 0) {
        gravon::diagnostic("kvDuplicateZoomDib: Invalid hSrcDib Handle");
        return nullptr;
    }
    const std::optional<DibLayout> in = platform::describeDib(source);
    // The pixel layout follows the bit count; a colour count that disagrees with it must not
    // make 8-bit rows be read as nibbles.
    if (!in || (in->bitCount != 4 && in->bitCount != 8 && in->bitCount != 24))
        return nullptr;
    const int width = kvZoomedLength(static_cast<unsigned short>(in->width), xFactor);
    const int height = kvZoomedLength(static_cast<unsigned short>(in->height), yFactor);
    if (width == 0 || height == 0)
        return nullptr;
    void* zoomed = platform::newPackedDib(width, height, in->bitCount, in->colors);
    if (!zoomed)
        return nullptr;
    LockedBlock target(zoomed);
    const std::optional<DibLayout> out = platform::describeDib(target);
    const platform::BITMAPINFOHEADER& from = *in->header;
    platform::BITMAPINFOHEADER& to = *out->header;
    to.biPlanes = from.biPlanes;
    to.biXPelsPerMeter = from.biXPelsPerMeter;
    to.biYPelsPerMeter = from.biYPelsPerMeter;
    to.biClrUsed = from.biClrUsed;
    to.biClrImportant = from.biClrImportant;
    std::memcpy(out->table, in->table, 4 * std::size_t{in->colors});

    const std::vector<unsigned> cols = sourceTable(width, in->width, xFactor);
    const std::vector<unsigned> rows = sourceTable(height, in->height, yFactor);
    for (int y = 0; y < height; ++y)
        scaleRow(*in, in->bits + rows[static_cast<std::size_t>(y)] * in->stride,
                 out->bits + static_cast<std::size_t>(y) * out->stride, cols);
    return zoomed;
}

void* kvZoomDib(void* dib, double factor) {
    return kvDuplicateZoomDib(dib, factor, factor);
}
