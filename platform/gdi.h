// Plain structs with the byte layout of the Windows GDI bitmap and palette records, so that
// PackedDib blocks and the files made from them are byte-compatible with Windows.
#pragma once

#include <cstdint>

namespace platform {

#pragma pack(push, 1)

// Packed so that it can be read in place from a block; the static_asserts below hold these sizes.
struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    // A positive height means the rows are stored bottom up, which is the only form describeDib
    // accepts.
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    // 0 means the full table for the bit depth, as dibColorCount applies it.
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct BITMAPCOREHEADER {
    std::uint32_t bcSize;
    std::uint16_t bcWidth;
    std::uint16_t bcHeight;
    std::uint16_t bcPlanes;
    std::uint16_t bcBitCount;
};

// It is 14 bytes only because of the packing; without it, bfSize would be aligned after bfType.
struct BITMAPFILEHEADER {
    std::uint16_t bfType;
    std::uint32_t bfSize;
    std::uint16_t bfReserved1;
    std::uint16_t bfReserved2;
    std::uint32_t bfOffBits;
};

// Stored blue first, whereas PALETTEENTRY stores red first.
struct RGBQUAD {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};

struct RGBTRIPLE {
    std::uint8_t rgbtBlue;
    std::uint8_t rgbtGreen;
    std::uint8_t rgbtRed;
};

struct PALETTEENTRY {
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;
    std::uint8_t peFlags;
};

struct LOGPALETTE {
    std::uint16_t palVersion;
    std::uint16_t palNumEntries;
    // Declared with one entry, so a palette with more entries needs a larger allocation.
    PALETTEENTRY palPalEntry[1];
};

#pragma pack(pop)

// RECT and POINT are outside the packing, and their all-32-bit fields need no padding anyway, as
// the asserts check.
struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct POINT {
    std::int32_t x;
    std::int32_t y;
};

// A colour as the GDI passes it: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;
constexpr COLORREF rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Example: rgb(0x12, 0x34, 0x56) is 0x563412.
    return COLORREF(red) | COLORREF(green) << 8 | COLORREF(blue) << 16;
}
constexpr std::uint8_t redOf(COLORREF color) {
    return color & 0xff;
}
constexpr std::uint8_t greenOf(COLORREF color) {
    return (color >> 8) & 0xff;
}
constexpr std::uint8_t blueOf(COLORREF color) {
    return (color >> 16) & 0xff;
}
// All bits set, which rgb never produces because its top byte is always 0.
constexpr std::uint32_t CLR_INVALID = 0xffffffff;

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint16_t PC_RESERVED = 0x01;
constexpr std::uint16_t PALETTE_VERSION = 0x300;

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(RGBTRIPLE) == 3);
static_assert(sizeof(PALETTEENTRY) == 4);
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(POINT) == 8);

} // namespace platform
