/*
 * Checks that the GDI record types are laid out byte for byte like their Windows counterparts, and
 * that COLORREF stores red in the low byte, green next and blue third.
 */
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace platform {
namespace {

// Offsets of the Windows records; files and PackedDib blocks depend on them byte for byte.
TEST(GdiLayout, FieldOffsetsMatchWindows) {
    struct Case {
        const char* field;
        std::size_t offset;
        std::size_t expected;
    };
    // The offsets follow from the field sizes. BITMAPINFOHEADER starts with a 4-byte size, then
    // 4-byte width and height, so biPlanes sits at 12 and the 2-byte biPlanes puts biBitCount at
    // 14. In the file header, the 2-byte type puts bfSize at 2, which only holds if the struct is
    // packed.
    const Case cases[] = {
        {"biWidth", offsetof(BITMAPINFOHEADER, biWidth), 4},
        {"biHeight", offsetof(BITMAPINFOHEADER, biHeight), 8},
        {"biPlanes", offsetof(BITMAPINFOHEADER, biPlanes), 12},
        {"biBitCount", offsetof(BITMAPINFOHEADER, biBitCount), 14},
        {"biCompression", offsetof(BITMAPINFOHEADER, biCompression), 16},
        {"biSizeImage", offsetof(BITMAPINFOHEADER, biSizeImage), 20},
        {"biXPelsPerMeter", offsetof(BITMAPINFOHEADER, biXPelsPerMeter), 24},
        {"biClrUsed", offsetof(BITMAPINFOHEADER, biClrUsed), 32},
        {"biClrImportant", offsetof(BITMAPINFOHEADER, biClrImportant), 36},
        {"bcWidth", offsetof(BITMAPCOREHEADER, bcWidth), 4},
        {"bcHeight", offsetof(BITMAPCOREHEADER, bcHeight), 6},
        {"bcBitCount", offsetof(BITMAPCOREHEADER, bcBitCount), 10},
        {"bfSize", offsetof(BITMAPFILEHEADER, bfSize), 2},
        {"bfOffBits", offsetof(BITMAPFILEHEADER, bfOffBits), 10},
        {"rgbBlue", offsetof(RGBQUAD, rgbBlue), 0},
        {"rgbRed", offsetof(RGBQUAD, rgbRed), 2},
        {"peRed", offsetof(PALETTEENTRY, peRed), 0},
        {"peBlue", offsetof(PALETTEENTRY, peBlue), 2},
        {"peFlags", offsetof(PALETTEENTRY, peFlags), 3},
        {"palNumEntries", offsetof(LOGPALETTE, palNumEntries), 2},
        {"palPalEntry", offsetof(LOGPALETTE, palPalEntry), 4},
        {"RECT.bottom", offsetof(RECT, bottom), 12},
        {"POINT.y", offsetof(POINT, y), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.offset, c.expected) << c.field;
    EXPECT_EQ(sizeof(LOGPALETTE), 8u);
    // An alignment of 1 confirms the file header is packed, which is what lets bfSize sit at 2 and
    // bfOffBits at 10.
    EXPECT_EQ(alignof(BITMAPFILEHEADER), 1u);
}

TEST(GdiLayout, ColorRefKeepsRedInTheLowByte) {
    constexpr COLORREF color = rgb(0x12, 0x34, 0x56);
    // Red 0x12 in bits 0–7, green 0x34 in bits 8–15 and blue 0x56 in bits 16–23 give 0x563412; the
    // static_assert also proves rgb is usable at compile time.
    static_assert(color == 0x563412);
    EXPECT_EQ(redOf(color), 0x12);
    EXPECT_EQ(greenOf(color), 0x34);
    EXPECT_EQ(blueOf(color), 0x56);
}

} // namespace
} // namespace platform
