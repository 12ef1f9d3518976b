/*
 * Derives a frame's raw layout from the image's rows, columns, Bits Allocated and photometric
 * token.
 */
#include "imagelib/codecs/framelayout.h"

#include <cstring>

namespace gravon {

bool encodedFrameLayout(std::uint16_t rows, std::uint16_t columns, std::uint16_t bitsAllocated,
                        const char* photometric, FrameLayout& layout) {
    if (bitsAllocated != 8 && bitsAllocated != 16)
        return false;
    layout.width = columns;
    layout.height = rows;
    // "YBR_FULL" gives three YCbCr samples, "RGB" three plain ones, "MONOCHROME2" one.
    layout.ycbcr = std::strncmp(photometric, "YBR", 3) == 0;
    layout.samples = layout.ycbcr || std::strcmp(photometric, "RGB") == 0 ? 3 : 1;
    layout.bytesPerSample = bitsAllocated / 8;
    return true;
}

} // namespace gravon
