/*
 * Tests the palette helpers against platform palettes, whose entries and version the tests read
 * directly. Palettes are held by a unique_ptr that deletes them, and colours compare as 0xRRGGBB.
 * nearestCommon asks the platform for the expected index, so re-indexed pixels are checked against
 * the same lookup kvMakeCommonDib uses. The cases cover copying a colour table, including an
 * implied 256-entry one, rejecting tableless and truncated bitmaps, clamping duplicates, the exact
 * layout of the common palette, and re-indexing sources of several depths.
 */
#include "imagelib/bitmap/dibpalette.h"

#include "imagelib/bitmap/tests/dibfixtures.h"

#include <gtest/gtest.h>

using namespace gravon::test;
using platform::PALETTEENTRY;

namespace {

struct PaletteFree {
    void operator()(platform::Palette* palette) const { platform::deletePalette(palette); }
};
using Palette = std::unique_ptr<platform::Palette, PaletteFree>;

// Entries as 0xRRGGBB, with the flags checked to be 0 on the way.
std::vector<std::uint32_t> coloursOf(platform::HPALETTE palette) {
    std::vector<std::uint32_t> colours;
    for (const PALETTEENTRY& entry : palette->entries) {
        // Every palette built by these helpers is expected to carry flags 0.
        EXPECT_EQ(entry.peFlags, 0);
        colours.push_back(std::uint32_t{entry.peRed} << 16 | entry.peGreen << 8 | entry.peBlue);
    }
    return colours;
}

std::uint32_t nearestCommon(platform::HPALETTE common, std::uint32_t rgb) {
    // Splits 0xRRGGBB into the three channels the lookup takes.
    return platform::getNearestPaletteIndex(common,
                                            platform::rgb(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF));
}

TEST(DibPaletteTest, PaletteCopiesTheColourTable) {
    const std::vector<std::uint32_t> table = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF};
    Block dib = makeDib(2, 2, 8, table, {0, 1, 2, 4});
    Palette palette(kvMakeDibPalette(dib.get()));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->version, 0x300);
    EXPECT_EQ(coloursOf(palette.get()), table);

    // An 8-bit bitmap with colours used 0 carries the full 256-entry table.
    Block full = makeDib(1, 1, 8, std::vector<std::uint32_t>(256, 0x445566), {3});
    {
        platform::LockedBlock block(full.get());
        // With biClrUsed 0, an 8-bit bitmap's table size falls back to 256 entries.
        reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes())->biClrUsed = 0;
    }
    Palette fullPalette(kvMakeDibPalette(full.get()));
    ASSERT_TRUE(fullPalette);
    EXPECT_EQ(coloursOf(fullPalette.get()), std::vector<std::uint32_t>(256, 0x445566));
}

TEST(DibPaletteTest, NoPaletteWithoutAColourTable) {
    Block trueColour = makeDib(2, 1, 24, {}, {0x112233, 0x445566});
    Block truncated =
        makeDib(4, 4, 8, std::vector<std::uint32_t>(256), std::vector<std::uint32_t>(16));
    // The 40 header bytes plus 100 more hold only 25 of the 256 four-byte table entries, so the
    // table is cut short.
    platform::globalReAlloc(truncated.get(), 40 + 100);
    EXPECT_EQ(kvMakeDibPalette(trueColour.get()), nullptr);
    EXPECT_EQ(kvMakeDibPalette(truncated.get()), nullptr);
    EXPECT_EQ(kvMakeDibPalette(nullptr), nullptr);
}

TEST(DibPaletteTest, DuplicateTakesTheFirstEntries) {
    // The middle entry's PC_RESERVED flag is never compared; only peRed is checked on the copies.
    Palette source(
        platform::createPalette({{1, 2, 3, 0}, {4, 5, 6, platform::PC_RESERVED}, {7, 8, 9, 0}}));
    struct Case {
        int entries;
        std::size_t expected;
    };
    // A request for 10 entries of a 3-entry palette is clamped to 3.
    for (const Case c : {Case{2, 2}, Case{3, 3}, Case{10, 3}, Case{1, 1}}) {
        Palette copy(kvDupPalette(source.get(), c.entries));
        ASSERT_TRUE(copy) << c.entries;
        // The copy is a new palette, not the source handle.
        EXPECT_NE(copy.get(), source.get());
        ASSERT_EQ(copy->entries.size(), c.expected);
        for (std::size_t i = 0; i < c.expected; ++i)
            EXPECT_EQ(copy->entries[i].peRed, source->entries[i].peRed);
    }
    EXPECT_EQ(kvDupPalette(source.get(), 0), nullptr);
    EXPECT_EQ(kvDupPalette(source.get(), -5), nullptr);
    EXPECT_EQ(kvDupPalette(nullptr, 3), nullptr);
}

TEST(DibPaletteTest, CommonPaletteIsTheCubeWithoutGreysThenSixteenGreys) {
    Palette common(kvMakeCommonPalette());
    ASSERT_TRUE(common);
    EXPECT_EQ(common->version, 0x300);
    const std::vector<std::uint32_t> colours = coloursOf(common.get());
    ASSERT_EQ(colours.size(), 226u);
    // Red outer, green middle, blue inner; (0, 0, 0) is skipped, so blue moves first.
    EXPECT_EQ(colours[0], 0x00002Au);
    // The levels are 0, 42, 85, 127, 170, 212: index 4 is blue 212, and index 5 moves on to green
    // 42.
    EXPECT_EQ(colours[4], 0x0000D4u);
    EXPECT_EQ(colours[5], 0x002A00u);
    // The last cube entry is (5, 5, 4), since (5, 5, 5) is a grey.
    EXPECT_EQ(colours[209], 0xD4D4AAu);
    const std::uint8_t levels[] = {0, 42, 85, 127, 170, 212};
    for (std::size_t i = 0; i < 210; ++i) {
        const std::uint8_t r = colours[i] >> 16, g = colours[i] >> 8 & 0xFF, b = colours[i] & 0xFF;
        EXPECT_FALSE(r == g && g == b) << i;
        // Only red is compared with the six levels.
        EXPECT_NE(std::find(std::begin(levels), std::end(levels), r), std::end(levels)) << i;
    }
    // The greys step by 255 / 16: 0, 15, 31, ... 239.
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(colours[210 + i], (255 * i / 16) * 0x010101u) << i;
}

TEST(DibPaletteTest, CommonDibReindexesOntoTheNearestCommonColour) {
    // Pure red maps to the cube's (212, 0, 0); a light grey to the grey ramp's 191.
    std::vector<std::uint32_t> table(16, 0x000000);
    table[1] = 0xFF0000;
    table[2] = 0xC0C0C0;
    table[3] = 0x2A002A;
    // A 4-bit source whose pixel indices 1, 2, 3 and 0 use four of the sixteen entries.
    Block four = makeDib(3, 2, 4, table, {1, 2, 3, 0, 1, 2});
    Palette common(kvMakeCommonPalette());
    const auto indexOf = [&](std::uint32_t rgb) { return nearestCommon(common.get(), rgb); };
    // The expected indices come from the same nearest-colour query the conversion makes.
    const std::uint32_t red = indexOf(0xD40000), grey = indexOf(0xBFBFBF),
                        purple = indexOf(0x2A002A), black = indexOf(0);
    // 192 is nearest to ramp grey 12, since 255 * 12 / 16 = 191, so its index is 210 + 12.
    EXPECT_EQ(grey, 210u + 12);

    Block result(kvMakeCommonDib(four.get()));
    ASSERT_TRUE(result);
    const platform::BITMAPINFOHEADER header = headerOf(result.get());
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biClrUsed, 226u);
    // The result's table reads back as exactly the common palette's colours, in the same order.
    EXPECT_EQ(tableOf(result.get()), coloursOf(common.get()));
    EXPECT_EQ(pixelsOf(result.get()),
              (std::vector<std::uint32_t>{red, grey, purple, black, red, grey}));
    // The source is left alone.
    EXPECT_EQ(pixelsOf(four.get()), (std::vector<std::uint32_t>{1, 2, 3, 0, 1, 2}));
}

TEST(DibPaletteTest, CommonDibOfAGreyDisplayBitmapKeepsItsGreys) {
    std::vector<std::uint32_t> ramp(236);
    for (std::uint32_t i = 0; i < 236; ++i)
        ramp[i] = (i * 255 / 235) * 0x010101;
    // There are 236 greys from 0 to 255; pixels 0, 60, 120, 180, 235 hold greys 0, 65, 130, 195,
    // 255.
    Block grey = makeDib(5, 1, 8, ramp, {0, 60, 120, 180, 235});
    Block result(kvMakeCommonDib(grey.get()));
    ASSERT_TRUE(result);
    const std::vector<std::uint32_t> pixels = pixelsOf(result.get());
    ASSERT_EQ(pixels.size(), 5u);
    // Black stays black, white the lightest grey; the pixels rise with the ramp.
    EXPECT_EQ(tableOf(result.get())[pixels[0]], 0u);
    // White maps to 239, the lightest ramp grey, because the cube's greys are excluded.
    EXPECT_EQ(tableOf(result.get())[pixels[4]], 239u * 0x010101);
    // Each pixel's blue channel must rise strictly, so the five greys land on distinct, ascending
    // entries.
    for (std::size_t i = 1; i < pixels.size(); ++i)
        EXPECT_GT(tableOf(result.get())[pixels[i]] & 0xFF,
                  tableOf(result.get())[pixels[i - 1]] & 0xFF);
    EXPECT_EQ(kvMakeCommonDib(nullptr), nullptr);
}

// Not only 16- and 256-colour tables: every source colour finds its nearest common one.
TEST(DibPaletteTest, CommonDibConvertsSourcesOfEveryColourCount) {
    const std::vector<std::uint32_t> colours = {0xFF0000, 0xC0C0C0, 0x2A002A, 0x000000};
    struct Case {
        const char* what;
        int bitCount;
        std::vector<std::uint32_t> table, pixels;
    };
    const Case cases[] = {
        {"true colour", 24, {}, colours},
        {"eight bits, four colours used", 8, colours, {0, 1, 2, 3}},
        {"two colours", 1, {0x2A002A, 0xFF0000}, {1, 0, 0, 1}},
    };
    Palette common(kvMakeCommonPalette());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block source = makeDib(2, 2, c.bitCount, c.table, c.pixels);
        Block result(kvMakeCommonDib(source.get()));
        ASSERT_TRUE(result);
        EXPECT_EQ(headerOf(result.get()).biClrUsed, 226u);
        std::vector<std::uint32_t> expected;
        // A 24-bit source's pixel is its own colour, while an indexed one goes through its table.
        for (std::uint32_t p : c.pixels)
            expected.push_back(nearestCommon(common.get(), c.table.empty() ? p : c.table[p]));
        EXPECT_EQ(pixelsOf(result.get()), expected);
        // This guards against a trivial pass where every expected index is 0.
        EXPECT_NE(expected, std::vector<std::uint32_t>(4, 0));
    }
}

} // namespace
