/*
 * Checks the bitmap zoom functions on device-independent bitmaps built with the test fixtures.
 * kvDuplicateZoomDib is run with separate horizontal and vertical factors at 4, 8 and 24 bits, and
 * kvZoomDib with one factor for keeping the header and colour table. Each test reads the result
 * back with headerOf, tableOf and pixelsOf, whose pixel vectors run top row first, and inputs the
 * functions cannot scale must give null.
 */
#include "imagelib/zoom/dibzoom.h"

#include "imagelib/bitmap/tests/dibfixtures.h"

#include <gtest/gtest.h>

using namespace gravon::test;

namespace {

// The same picture in each supported depth: small indices, or colours built from them.
std::vector<std::uint32_t> inDepth(const std::vector<std::uint32_t>& indices, int bitCount) {
    // Palette depths keep the indices themselves, while 24-bit pixels become distinct colours by
    // multiplying each index, so 3 becomes 0x306090.
    if (bitCount != 24)
        return indices;
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i : indices)
        colours.push_back(0x102030 * i);
    return colours;
}

struct DuplicateCase {
    double xFactor;
    double yFactor;
    int width;
    int height;
    std::vector<std::uint32_t> pixels; // top row first
};

TEST(DibZoomTest, DuplicatesAndDecimatesEachDepth) {
    // Rows are picked counting from the bottom row, as the bitmap stores them.
    const std::vector<std::uint32_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // For 1.0 × 0.5 the rows are stored bottom-up as 10–12, 7–9, 4–6 and 1–3. The two output rows
    // take stored rows 0 and 2, which read top first as 4, 5, 6 then 10, 11, 12. For 1.5 × 1.0 the
    // 3 columns become 5, with source columns trunc(x / 1.5) = 0, 0, 1, 2, 2.
    const DuplicateCase cases[] = {
        {2.0, 1.0, 6, 4, {1, 1, 2, 2, 3, 3, 4,  4,  5,  5,  6,  6,
                          7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12}},
        {1.0, 0.5, 3, 2, {4, 5, 6, 10, 11, 12}},
        {1.5, 1.0, 5, 4, {1, 1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 9, 9, 10, 10, 11, 12, 12}},
        {0.5, 1.5, 2, 6, {1, 3, 4, 6, 4, 6, 7, 9, 10, 12, 10, 12}},
    };
    // The 8-bit bitmap uses only 16 colours: its pixels are still bytes, not nibbles.
    for (int bitCount : {4, 8, 24}) {
        const std::vector<std::uint32_t> table = bitCount == 24
                                                     ? std::vector<std::uint32_t>{}
                                                     : std::vector<std::uint32_t>(16, 0x808080);
        Block dib = makeDib(3, 4, bitCount, table, inDepth(source, bitCount));
        for (const DuplicateCase& c : cases) {
            Block zoomed(kvDuplicateZoomDib(dib.get(), c.xFactor, c.yFactor));
            ASSERT_TRUE(zoomed) << bitCount;
            const platform::BITMAPINFOHEADER header = headerOf(zoomed.get());
            EXPECT_EQ(header.biWidth, c.width);
            EXPECT_EQ(header.biHeight, c.height);
            EXPECT_EQ(header.biBitCount, bitCount);
            // The image size must use the padded row stride of the new width.
            EXPECT_EQ(header.biSizeImage, platform::dibStride(c.width, bitCount) * c.height);
            EXPECT_EQ(pixelsOf(zoomed.get()), inDepth(c.pixels, bitCount))
                << bitCount << " bits, " << c.xFactor << " x " << c.yFactor;
        }
    }
}

// A 236-entry grey table with set importance and resolution fields must come through unchanged,
// and biClrUsed must still say 236 rather than a full 256-entry table.
TEST(DibZoomTest, KeepsTheUsedColoursOfAGreyDisplayBitmap) {
    std::vector<std::uint32_t> table(236);
    for (std::uint32_t i = 0; i < 236; ++i)
        table[i] = i * 0x010101;
    Block dib = makeDib(2, 1, 8, table, {7, 235});
    {
        platform::LockedBlock block(dib.get());
        auto* header = reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes());
        header->biXPelsPerMeter = 2835;
        header->biClrImportant = 17;
    }
    Block zoomed(kvZoomDib(dib.get(), 2.0));
    ASSERT_TRUE(zoomed);
    const platform::BITMAPINFOHEADER header = headerOf(zoomed.get());
    EXPECT_EQ(header.biClrUsed, 236u);
    EXPECT_EQ(header.biClrImportant, 17u);
    EXPECT_EQ(header.biXPelsPerMeter, 2835);
    EXPECT_EQ(tableOf(zoomed.get()), table);
    EXPECT_EQ(pixelsOf(zoomed.get()), (std::vector<std::uint32_t>{7, 7, 235, 235, 7, 7, 235, 235}));
}

// When biClrUsed is 0 the table length follows from the bit count, which is 256 entries for 8
// bits, and the whole table must be copied. A 1×1 bitmap at factor 3 gives nine copies of index
// 200.
TEST(DibZoomTest, FullTableWhenColoursUsedIsZero) {
    Block dib = makeDib(1, 1, 8, std::vector<std::uint32_t>(256, 0x00FF00), {200});
    {
        platform::LockedBlock block(dib.get());
        reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes())->biClrUsed = 0;
    }
    Block zoomed(kvZoomDib(dib.get(), 3.0));
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(tableOf(zoomed.get()), std::vector<std::uint32_t>(256, 0x00FF00));
    EXPECT_EQ(pixelsOf(zoomed.get()), std::vector<std::uint32_t>(9, 200));
}

// The cases are a 1-bit bitmap, null, an empty block, a block of 0xFF bytes that holds no valid
// header, and factors that are zero, negative, so small that 4 × 0.01 rounds to no width, or far
// too large.
TEST(DibZoomTest, RefusesWhatItCannotScale) {
    Block mono = makeDib(8, 1, 1, {0, 0xFFFFFF}, std::vector<std::uint32_t>(8, 1));
    Block grey = makeDib(4, 4, 8, std::vector<std::uint32_t>(256), std::vector<std::uint32_t>(16));
    Block empty(platform::globalAlloc(0));
    Block garbage = blockOf(std::vector<std::uint8_t>(64, 0xFF));
    EXPECT_EQ(kvDuplicateZoomDib(mono.get(), 2.0, 2.0), nullptr);
    EXPECT_EQ(kvDuplicateZoomDib(nullptr, 2.0, 2.0), nullptr);
    EXPECT_EQ(kvDuplicateZoomDib(empty.get(), 2.0, 2.0), nullptr);
    EXPECT_EQ(kvDuplicateZoomDib(garbage.get(), 2.0, 2.0), nullptr);
    for (double factor : {0.0, -1.0, 0.01, 1e9})
        EXPECT_EQ(kvDuplicateZoomDib(grey.get(), factor, 1.0), nullptr) << factor;
}

TEST(DibZoomTest, RefusesRowsBeyondTheBlock) {
    Block dib = makeDib(4, 4, 8, std::vector<std::uint32_t>(256), std::vector<std::uint32_t>(16));
    // With one byte less, the pixel rows that the header describes no longer fit in the block, and
    // kvZoomDib must return null.
    platform::globalReAlloc(dib.get(), platform::globalSize(dib.get()) - 1);
    EXPECT_EQ(kvZoomDib(dib.get(), 2.0), nullptr);
}

} // namespace
