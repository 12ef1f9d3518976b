/*
 * Tests the packed-DIB helpers: colour counts, width and height from info and core headers, where
 * pixel rows start after the colour table, zero results for null or truncated input, and
 * whole-block duplication. Most header checks run both on a raw header pointer and on a global
 * memory block holding the same bytes, so both forms must agree.
 */
#include "imagelib/bitmap/packeddib.h"

#include "imagelib/bitmap/tests/dibfixtures.h"

#include <gtest/gtest.h>

using namespace gravon::test;
using platform::BITMAPCOREHEADER;
using platform::BITMAPINFOHEADER;

namespace {

struct ColorCountCase {
    std::uint16_t bitCount;
    std::uint32_t colorsUsed;
    unsigned short expected;
};

// A nonzero colours-used count wins over the bit count. With a count of 0, 1, 4 and 8 bits give 2,
// 16 and 256 entries, while 16 and 24 bits give none.
TEST(PackedDibTest, ColorCountFollowsColorsUsedThenBitCount) {
    const ColorCountCase cases[] = {{1, 0, 2},     {4, 0, 16}, {8, 0, 256}, {24, 0, 0},
                                    {8, 236, 236}, {4, 3, 3},  {24, 5, 5},  {16, 0, 0}};
    for (const ColorCountCase& c : cases) {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biBitCount = c.bitCount;
        header.biClrUsed = c.colorsUsed;
        Block dib = blockOf(std::vector<BITMAPINFOHEADER>{header});
        EXPECT_EQ(kvGetDibNumColors(&header), c.expected) << c.bitCount << "/" << c.colorsUsed;
        EXPECT_EQ(kvGetDibNumColors(dib.get()), c.expected) << c.bitCount << "/" << c.colorsUsed;
    }
}

TEST(PackedDibTest, PixelRowsFollowTheColorTable) {
    // 236 palette entries of 4 bytes each put the rows 944 bytes after the 40-byte header, so the
    // offset follows the colours-used count rather than the 8-bit depth.
    Block grey = makeDib(3, 2, 8, std::vector<std::uint32_t>(236), std::vector<std::uint32_t>(6));
    platform::LockedBlock block(grey.get());
    EXPECT_EQ(platform::describeDib(block)->bits - block.bytes(), 40 + 944);
}

TEST(PackedDibTest, SizesOfInfoAndCoreHeaders) {
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = 0x12345;
    info.biHeight = 300;
    BITMAPCOREHEADER core{12, 640, 480, 1, 8};
    Block infoBlock = blockOf(std::vector<BITMAPINFOHEADER>{info});
    Block coreBlock = blockOf(std::vector<BITMAPCOREHEADER>{core});

    // A width of 0x12345 comes back as 0x2345: only its low 16 bits are kept.
    EXPECT_EQ(kvGetDibWidth(reinterpret_cast<char*>(&info)), 0x2345);
    EXPECT_EQ(kvGetDibHeight(reinterpret_cast<char*>(&info)), 300);
    EXPECT_EQ(kvGetDibWidth(infoBlock.get()), 0x2345);
    EXPECT_EQ(kvGetDibHeight(infoBlock.get()), 300);
    // The 12-byte core header holds 16-bit width and height, read here from a plain struct and
    // from a block.
    EXPECT_EQ(kvGetDibWidth(reinterpret_cast<char*>(&core)), 640);
    EXPECT_EQ(kvGetDibHeight(reinterpret_cast<char*>(&core)), 480);
    EXPECT_EQ(kvGetDibWidth(coreBlock.get()), 640);
    EXPECT_EQ(kvGetDibHeight(coreBlock.get()), 480);

    // A 16-byte header keeps the 32-bit fields: its height is not the core header's (which
    // would be the high half of the width).
    BITMAPINFOHEADER shortForm = info;
    shortForm.biSize = 16;
    Block shortBlock = blockOf(std::vector<BITMAPINFOHEADER>{shortForm});
    EXPECT_EQ(kvGetDibHeight(reinterpret_cast<char*>(&shortForm)), 300);
    EXPECT_EQ(kvGetDibHeight(shortBlock.get()), 300);
    EXPECT_EQ(kvGetDibWidth(shortBlock.get()), 0x2345);
}

TEST(PackedDibTest, MissingOrTruncatedHeadersGiveZero) {
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = 10;
    info.biHeight = 10;
    // The size field says 40 bytes but the block ends after 20.
    std::vector<std::uint8_t> truncated(20);
    std::memcpy(truncated.data(), &info, truncated.size());
    Block shortBlock = blockOf(truncated);
    Block tiny = blockOf(std::vector<std::uint8_t>{40, 0});
    // A null pointer, a block shorter than its declared header size and a 2-byte block must each
    // give zero for all three queries.
    for (void* dib : {static_cast<void*>(nullptr), shortBlock.get(), tiny.get()}) {
        EXPECT_EQ(kvGetDibWidth(dib), 0);
        EXPECT_EQ(kvGetDibHeight(dib), 0);
        EXPECT_EQ(kvGetDibNumColors(dib), 0);
    }
    EXPECT_EQ(kvGetDibWidth(static_cast<char*>(nullptr)), 0);
    EXPECT_EQ(kvGetDibNumColors(static_cast<BITMAPINFOHEADER*>(nullptr)), 0);
}

TEST(PackedDibTest, DuplicateCopiesTheWholeBlock) {
    Block dib =
        makeDib(5, 3, 8, {0x000000, 0xFFFFFF}, {0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1});
    // Bytes past the rows belong to the block too and must travel with it.
    platform::globalReAlloc(dib.get(), platform::globalSize(dib.get()) + 7);
    // The duplicate must be a distinct block whose bytes, including the 7 appended ones, equal the
    // source's; a null source gives null.
    Block copy(kvDupDib(dib.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), dib.get());
    EXPECT_EQ(bytesOf(copy.get()), bytesOf(dib.get()));
    EXPECT_EQ(kvDupDib(nullptr), nullptr);
}

} // namespace
