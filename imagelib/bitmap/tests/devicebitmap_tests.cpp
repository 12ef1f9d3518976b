/*
 * Tests converting PackedDibs to device bitmaps and back. Each depth must show the right colours
 * top row first, and a bitmap's DIB must come back as 24-bit, bottom-up, with padded rows.
 * Conversions must round-trip. The clipboard helper must return a palette only for indexed bitmaps
 * and leave the DC's palette selected. Invalid blocks must make nothing and leave the outputs
 * untouched.
 */
#include "imagelib/bitmap/devicebitmap.h"

#include "imagelib/bitmap/tests/dibfixtures.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace gravon::test;

namespace {

// 0xRRGGBB of each pixel, top row first.
std::vector<std::uint32_t> coloursOf(const QImage& image) {
    std::vector<std::uint32_t> pixels;
    // Masking with 0xFFFFFF drops the alpha byte, so pixels compare as 0xRRGGBB.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

struct DepthCase {
    int bitCount;
    std::vector<std::uint32_t> table;
    std::vector<std::uint32_t> pixels; // 3 x 2, top row first
    // What the bitmap must show, as 0xRRGGBB top row first; for 24-bit this equals the pixels.
    std::vector<std::uint32_t> colours;
};

const std::vector<DepthCase>& depthCases() {
    // One case per depth: 24-bit pixels are colours and the others are table indices, with the
    // 4-bit case reaching index 15 and the 1-bit case packing single bits.
    static const std::vector<DepthCase> cases = {
        {24,
         {},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090}},
        {8,
         {0x000000, 0x808080, 0xFF8000},
         {0, 1, 2, 2, 1, 0},
         {0x000000, 0x808080, 0xFF8000, 0xFF8000, 0x808080, 0x000000}},
        {4,
         {0x0000FF, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00FF00},
         {15, 0, 1, 1, 15, 0},
         {0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x00FF00, 0x0000FF}},
        {1,
         {0x000000, 0xFFFFFF},
         {1, 0, 1, 0, 0, 1},
         {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}},
    };
    return cases;
}

TEST(DeviceBitmapTest, BitmapShowsTheColoursOfEachDepthTopRowFirst) {
    for (const DepthCase& c : depthCases()) {
        Block dib = makeDib(3, 2, c.bitCount, c.table, c.pixels);
        platform::HBITMAP bitmap = kvMakeBitmap(dib.get(), nullptr);
        ASSERT_TRUE(bitmap) << c.bitCount;
        const QImage* image = platform::bitmapImage(bitmap);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(3, 2));
        EXPECT_EQ(coloursOf(*image), c.colours) << c.bitCount;
        platform::deleteBitmap(bitmap);
    }
}

TEST(DeviceBitmapTest, DibOfABitmapIsTrueColourBottomUp) {
    QImage source(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, qRgb(x * 50, y * 100, 9));
    platform::HBITMAP bitmap = platform::createBitmap(source);
    Block dib(kvMakeDib(bitmap, nullptr));
    platform::deleteBitmap(bitmap);
    ASSERT_TRUE(dib);
    const platform::BITMAPINFOHEADER header = headerOf(dib.get());
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 5);
    EXPECT_EQ(header.biHeight, 3);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    // Each 5-pixel row takes 15 bytes, padded to the next multiple of four, 16, so three rows make
    // 48.
    EXPECT_EQ(header.biSizeImage, 16u * 3);
    // pixelsOf reads bottom-up storage back top row first, so matching the source shows the rows
    // were stored bottom-up.
    EXPECT_EQ(pixelsOf(dib.get()), coloursOf(source));
    EXPECT_EQ(kvMakeDib(nullptr, nullptr), nullptr);
}

TEST(DeviceBitmapTest, BitmapAndDibRoundTrip) {
    for (const DepthCase& c : depthCases()) {
        Block dib = makeDib(3, 2, c.bitCount, c.table, c.pixels);
        platform::HBITMAP bitmap = kvMakeBitmap(dib.get(), nullptr);
        Block back(kvMakeDib(bitmap, nullptr));
        platform::deleteBitmap(bitmap);
        // The expectation is c.colours even for indexed inputs, so the DIB that comes back is
        // 24-bit true colour whatever the source depth.
        EXPECT_EQ(pixelsOf(back.get()), c.colours) << c.bitCount;
    }
}

TEST(DeviceBitmapTest, BitmapAndPaletteForTheClipboard) {
    QImage canvas(4, 4, QImage::Format_RGB32);
    platform::DeviceContext dc(&canvas, platform::DeviceKind::Memory);
    // A one-entry palette is selected beforehand so the test can see that the call puts it back.
    platform::HPALETTE before = platform::createPalette({{1, 1, 1, 0}});
    dc.selectPalette(before);

    Block indexed = makeDib(3, 2, 8, depthCases()[1].table, depthCases()[1].pixels);
    platform::HBITMAP bitmap = nullptr;
    platform::HPALETTE palette = nullptr;
    ASSERT_EQ(kvMakeBitmapAndPalette(&dc, indexed.get(), &bitmap, &palette), 1);
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(palette);
    // The palette has one entry per colour-table entry, three here.
    EXPECT_EQ(platform::paletteEntryCount(palette), 3u);
    EXPECT_EQ(coloursOf(*platform::bitmapImage(bitmap)), depthCases()[1].colours);
    EXPECT_EQ(dc.selectedPalette(), before);
    platform::deleteBitmap(bitmap);
    platform::deletePalette(palette);

    // A true-colour bitmap has no palette to go with it.
    Block trueColour = makeDib(3, 2, 24, {}, depthCases()[0].pixels);
    ASSERT_EQ(kvMakeBitmapAndPalette(&dc, trueColour.get(), &bitmap, &palette), 1);
    EXPECT_TRUE(bitmap);
    EXPECT_EQ(palette, nullptr);
    platform::deleteBitmap(bitmap);
    platform::deletePalette(before);
}

TEST(DeviceBitmapTest, InvalidBitmapsMakeNothing) {
    Block garbage = blockOf(std::vector<std::uint8_t>(64, 0xFF));
    Block truncated =
        makeDib(8, 8, 8, std::vector<std::uint32_t>(16), std::vector<std::uint32_t>(64));
    // Shrinking by one byte leaves the pixel data a byte short of what the header describes.
    platform::globalReAlloc(truncated.get(), platform::globalSize(truncated.get()) - 1);
    for (void* dib : {static_cast<void*>(nullptr), garbage.get(), truncated.get()}) {
        EXPECT_EQ(kvMakeBitmap(dib, nullptr), nullptr);
        // Non-null sentinels show whether the call wrote anything.
        auto* bitmap = reinterpret_cast<platform::HBITMAP>(0x1);
        auto* palette = reinterpret_cast<platform::HPALETTE>(0x1);
        EXPECT_EQ(kvMakeBitmapAndPalette(nullptr, dib, &bitmap, &palette), 0);
        // Nothing is stored on failure, and the palette made on the way is gone.
        EXPECT_EQ(bitmap, reinterpret_cast<platform::HBITMAP>(0x1));
        EXPECT_EQ(palette, reinterpret_cast<platform::HPALETTE>(0x1));
    }
}

} // namespace
