// Inside view of a PackedDib: checks that header, colour table and pixel rows lie within the
// block before anything is read, reads colour-table indices, and builds new blocks with a
// consistent header. Shared by the image library and every caller that makes or reads bitmaps.
#pragma once

#include "gdi.h"
#include "lockedblock.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Larger bitmaps are refused instead of attempted: no display or export needs them, and a size
// taken from a damaged header must not turn into a giant allocation.
constexpr std::size_t kMaxDibBytes = std::size_t{1} << 30;
constexpr int kMaxDibSide = 65535;

struct DibLayout {
    BITMAPINFOHEADER* header;
    RGBQUAD* table;     // `colors` entries
    std::uint8_t* bits; // bottom row first
    int width;
    int height;
    int bitCount;
    unsigned colors;
    std::size_t stride;
};

// The colour count rule: colours used when set, else the full table of 1, 4 and 8-bit bitmaps.
unsigned short dibColorCount(const BITMAPINFOHEADER& header);

// Bytes per row, padded to a multiple of 4; 0 when width or bit count is out of range.
std::size_t dibStride(std::int64_t width, int bitCount);

// The layout of an uncompressed bitmap with bottom-up rows and 1, 4, 8 or 24 bits per pixel whose
// table and rows fit inside the locked block; nothing otherwise.
std::optional<DibLayout> describeDib(const LockedBlock& block);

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

// A new zero-filled PackedDib: 40-byte header (one plane, no compression, image size, colours
// used = `colors`), room for the table and the rows. Null for sizes out of range or short memory.
void* newPackedDib(std::int64_t width, std::int64_t height, int bitCount, unsigned colors);

} // namespace platform
