/*
 * Tests windowing: kvChangeRawWindowing rewrites the first 236 colour-table entries of a grey
 * bitmap for a new window and leaves the pixels as they were. kvCreateDynPalette and
 * kvChangeDynPalette build and update a 236-entry dynamic palette that must carry the same levels.
 * linearDib builds the bitmap a window drag works on. pixelBytes cuts off the header and table so
 * the tests can check that the pixels did not move.
 */
#include "imagelib/display/windowing.h"

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "imagelib/display/rawdib.h"

#include <gtest/gtest.h>

#include <limits>

using namespace gravon::test;

namespace {

// A linear bitmap as a window drag uses it: 236 indices over the stored values 0 to `max`.
Block linearDib(std::uint16_t max, int invert) {
    // With max 944 the values are 0, 472 and 944. The window 944/472 spans lo 0 to hi 944, so they
    // land on indices 0, 117 and 235.
    Block raw = blockOf(std::vector<std::uint16_t>{0, static_cast<std::uint16_t>(max / 2), max});
    CRawImgDesc desc = rawDesc(3, 1, 16, max, max / 2, invert);
    return Block(kvMakeDibFromRawImg(raw.get(), &desc, 236));
}

std::vector<std::uint8_t> pixelBytes(void* dib) {
    const std::vector<std::uint8_t> bytes = bytesOf(dib);
    // The pixel bytes start after the 40-byte header and 236 four-byte entries, at offset 984.
    return {bytes.begin() + 40 + 4 * 236, bytes.end()};
}

struct LevelCase {
    long width;
    long center;
    std::vector<std::pair<unsigned, std::uint32_t>> levels; // index, grey level
};

TEST(RawWindowingTest, RewritesTheRampForTheWindowOnTheIndexScale) {
    const LevelCase cases[] = {
        // lo 236 and hi 708 of 944 are indices 59 and 177.
        {472, 472, {{0, 0}, {59, 0}, {60, 2}, {118, 127}, {176, 252}, {177, 255}, {235, 255}}},
        // A zero width is a threshold between indices 118 and 119.
        {0, 472, {{118, 0}, {119, 255}}},
        {2000, -1500, {{0, 255}, {235, 255}}},
        {10, 5000, {{0, 0}, {235, 0}}},
    };
    for (int invert : {0, 1}) {
        for (const LevelCase& c : cases) {
            Block dib = linearDib(944, invert);
            const std::vector<std::uint8_t> pixels = pixelBytes(dib.get());
            EXPECT_EQ(kvChangeRawWindowing(dib.get(), c.width, c.center, 944), 1);
            const std::vector<std::uint32_t> table = tableOf(dib.get());
            for (auto [index, level] : c.levels)
                EXPECT_EQ(table[index], (invert ? 255 - level : level) * 0x010101)
                    << c.width << "/" << c.center << " index " << index << " invert " << invert;
            // Only the table changes; the pixel indices stay as they were built.
            EXPECT_EQ(pixelBytes(dib.get()), pixels);
        }
    }
}

TEST(RawWindowingTest, LeavesColoursBeyondTheRampAlone) {
    // Equal first and last ramp entries read as an upright ramp.
    Block dib = makeDib(1, 1, 8, std::vector<std::uint32_t>(256, 0x123456), {0});
    EXPECT_EQ(kvChangeRawWindowing(dib.get(), 100, 50, 100), 1);
    const std::vector<std::uint32_t> table = tableOf(dib.get());
    // Entry 0 gets the new level, while entries 236 to 255 keep 0x123456.
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[236], 0x123456u);
    EXPECT_EQ(table[255], 0x123456u);
}

TEST(RawWindowingTest, RefusesWhatHasNoRampToRewrite) {
    Block dib = linearDib(944, 0);
    const std::vector<std::uint8_t> before = bytesOf(dib.get());
    // A max of 0 or below gives no index scale, so the call refuses and the bytes stay the same.
    EXPECT_EQ(kvChangeRawWindowing(dib.get(), 100, 50, 0), 0);
    EXPECT_EQ(kvChangeRawWindowing(dib.get(), 100, 50, -5), 0);
    EXPECT_EQ(bytesOf(dib.get()), before);

    Block small = makeDib(1, 1, 8, std::vector<std::uint32_t>(16, 0x010203), {0});
    const std::vector<std::uint8_t> smallBefore = bytesOf(small.get());
    // A 16-colour table is shorter than the 236-entry ramp.
    EXPECT_EQ(kvChangeRawWindowing(small.get(), 100, 50, 100), 0);
    EXPECT_EQ(bytesOf(small.get()), smallBefore);

    Block empty(platform::globalAlloc(0));
    EXPECT_EQ(kvChangeRawWindowing(empty.get(), 100, 50, 100), 0);
    EXPECT_EQ(kvChangeRawWindowing(nullptr, 100, 50, 100), 0);
}

TEST(RawWindowingTest, ExtremeWindowsDoNotOverflow) {
    Block dib = linearDib(944, 0);
    const long extreme = std::numeric_limits<long>::max();
    // Each call must return 1 whatever the width, centre and max.
    EXPECT_EQ(kvChangeRawWindowing(dib.get(), extreme, extreme, 944), 1);
    EXPECT_EQ(kvChangeRawWindowing(dib.get(), extreme, -extreme, 1), 1);
    EXPECT_EQ(kvChangeRawWindowing(dib.get(), -extreme, 0, extreme), 1);
}

struct PaletteFree {
    // Frees the palette through the platform call when the unique_ptr goes out of scope.
    void operator()(platform::Palette* palette) const { platform::deletePalette(palette); }
};
using Palette = std::unique_ptr<platform::Palette, PaletteFree>;

TEST(DynamicPaletteTest, StartsAsARampOf236AnimatedGreys) {
    Palette palette(kvCreateDynPalette());
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->version, 0x300);
    ASSERT_EQ(palette->entries.size(), 236u);
    for (unsigned i = 0; i < 236; ++i) {
        const platform::PALETTEENTRY& entry = palette->entries[i];
        // The starting ramp divides by 236, so entry 235 is 235 * 255 / 236 = 253, not 255.
        EXPECT_EQ(entry.peRed, i * 255 / 236) << i;
        EXPECT_EQ(entry.peGreen, entry.peRed);
        EXPECT_EQ(entry.peBlue, entry.peRed);
        // PC_RESERVED marks the entries as ones that can be animated.
        EXPECT_EQ(entry.peFlags, platform::PC_RESERVED);
    }
    EXPECT_EQ(palette->entries[235].peRed, 253);
}

TEST(DynamicPaletteTest, FollowsTheWindowAsTheColourTableDoes) {
    const LevelCase cases[] = {
        {472, 472, {}}, {0, 472, {}}, {2000, -1500, {}}, {10, 5000, {}}, {1, 1, {}}};
    for (const LevelCase& c : cases) {
        Palette palette(kvCreateDynPalette());
        Block dib = linearDib(944, 0);
        kvChangeDynPalette(palette.get(), c.width, c.center, 944);
        ASSERT_EQ(kvChangeRawWindowing(dib.get(), c.width, c.center, 944), 1);
        const std::vector<std::uint32_t> table = tableOf(dib.get());
        ASSERT_EQ(palette->entries.size(), 236u);
        for (unsigned i = 0; i < 236; ++i) {
            const platform::PALETTEENTRY& entry = palette->entries[i];
            // For each window, palette level times 0x010101 must equal the non-inverted table
            // entry at the same index.
            EXPECT_EQ(entry.peRed * 0x010101u, table[i]) << c.width << "/" << c.center << " " << i;
            EXPECT_EQ(entry.peBlue, entry.peRed);
            EXPECT_EQ(entry.peFlags, platform::PC_RESERVED);
        }
    }
}

TEST(DynamicPaletteTest, NoMaximumLeavesThePaletteAlone) {
    Palette palette(kvCreateDynPalette());
    const std::vector<platform::PALETTEENTRY> before = palette->entries;
    // A max of 0 or below returns before the entries are touched.
    kvChangeDynPalette(palette.get(), 100, 50, 0);
    kvChangeDynPalette(palette.get(), 100, 50, -1);
    EXPECT_EQ(std::memcmp(palette->entries.data(), before.data(), 236 * 4), 0);
    // A null palette is ignored.
    kvChangeDynPalette(nullptr, 100, 50, 944);
    const long extreme = std::numeric_limits<long>::max();
    kvChangeDynPalette(palette.get(), extreme, -extreme, 1);
    // An extreme window must rewrite the levels in place without changing the entry count.
    EXPECT_EQ(palette->entries.size(), 236u);
}

} // namespace
