/*
 * Tests the palette functions on HPALETTE handles. They cover creating a palette from a LOGPALETTE
 * record or from a list of entries, counting entries, reading and writing entry ranges, finding
 * the entry nearest to a colour, and deleting. Ranges are clipped to the palette, and the calls
 * return how many entries they touched. The last test shows that a null, deleted or never-created
 * handle gets 0, false or CLR_INVALID from each call tried. A handle is therefore not judged by
 * its pointer alone: a well-formed Palette that createPalette did not return is refused too.
 */
#include "platform/palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

// A LOGPALETTE with room for `count` entries, as the image library builds them.
std::unique_ptr<unsigned char[]> logPalette(const std::vector<PALETTEENTRY>& entries) {
    // Four bytes of version and count, then four bytes per entry. Room for at least one entry is
    // made, so the buffer covers a LOGPALETTE even with no entries. For 236 entries that is 4 +
    // 944 = 948 bytes; for none it is 8.
    auto bytes =
        std::make_unique<unsigned char[]>(4 + 4 * std::max<std::size_t>(1, entries.size()));
    auto* record = reinterpret_cast<LOGPALETTE*>(bytes.get());
    record->palVersion = PALETTE_VERSION;
    // The count is stored in 16 bits.
    record->palNumEntries = std::uint16_t(entries.size());
    if (!entries.empty())
        std::memcpy(bytes.get() + 4, entries.data(), 4 * entries.size());
    return bytes;
}

const LOGPALETTE* asRecord(const std::unique_ptr<unsigned char[]>& bytes) {
    return reinterpret_cast<const LOGPALETTE*>(bytes.get());
}

TEST(Palette, CreatedFromRecordKeepsEveryEntry) {
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < 236; ++i)
        entries.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0});
    auto record = logPalette(entries);
    HPALETTE palette = createPalette(asRecord(record));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->version, PALETTE_VERSION);
    EXPECT_EQ(paletteEntryCount(palette), 236u);

    PALETTEENTRY out[236];
    // Returns the number of entries copied; here all 236 of them match the record.
    EXPECT_EQ(getPaletteEntries(palette, 0, 236, out), 236u);
    EXPECT_EQ(std::memcmp(out, entries.data(), sizeof out), 0);
    EXPECT_TRUE(deletePalette(palette));
}

TEST(Palette, EntryRangesAreClippedToThePalette) {
    HPALETTE palette = createPalette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}});
    PALETTEENTRY out[4] = {};
    // Start 1 with count 10 on three entries is clipped to entries 1 and 2, so 2 is returned and
    // out[1] holds entry 2. A start equal to the size copies nothing.
    EXPECT_EQ(getPaletteEntries(palette, 1, 10, out), 2u);
    EXPECT_EQ(out[1].peRed, 3);
    EXPECT_EQ(getPaletteEntries(palette, 3, 1, out), 0u);

    const PALETTEENTRY replacement[2] = {{9, 9, 9, 0}, {8, 8, 8, 0}};
    // Start 2 with count 2 writes only entry 2, using replacement[0], so 1 is returned.
    EXPECT_EQ(setPaletteEntries(palette, 2, 2, replacement), 1u);
    EXPECT_EQ(palette->entries[2].peGreen, 9);
    deletePalette(palette);
}

// Distance is the sum of the squared channel differences. For (150,50,50), entries 1 and 2 are
// both 2500 + 2500 + 2500 = 7500 away, and the lower index wins. The same rule decides between the
// identical entries 1 and 3.
TEST(Palette, NearestIndexIsLeastSquaredDistanceFirstOfEquals) {
    HPALETTE palette = createPalette({
        {0, 0, 0, 0},       // 0
        {200, 0, 0, 0},     // 1
        {100, 100, 100, 0}, // 2
        {200, 0, 0, 0},     // 3, same as 1
        {255, 255, 255, 0}, // 4
    });
    struct Case {
        COLORREF color;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {rgb(0, 0, 0), 0},      {rgb(250, 250, 250), 4}, {rgb(190, 10, 0), 1},
        {rgb(100, 90, 110), 2}, {rgb(150, 50, 50), 1}, // 1: 7500, 2: 7500 -> first wins
        {rgb(20, 20, 20), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getNearestPaletteIndex(palette, c.color), c.expected) << std::hex << c.color;
    deletePalette(palette);
}

TEST(Palette, NullEmptyAndStaleHandlesAreRefused) {
    EXPECT_EQ(createPalette(nullptr), nullptr);
    // A record with zero entries and an empty list are both refused.
    EXPECT_EQ(createPalette(asRecord(logPalette({}))), nullptr);
    EXPECT_EQ(createPalette(std::vector<PALETTEENTRY>{}), nullptr);

    HPALETTE stale = createPalette({{1, 2, 3, 0}});
    ASSERT_TRUE(deletePalette(stale));
    Palette notRegistered;
    notRegistered.entries = {{1, 2, 3, 0}};
    PALETTEENTRY out[1];
    // A null pointer, a freed handle and a Palette that was never created by createPalette.
    for (HPALETTE handle : {HPALETTE(nullptr), stale, &notRegistered}) {
        EXPECT_FALSE(isPalette(handle));
        EXPECT_EQ(paletteEntryCount(handle), 0u);
        EXPECT_EQ(getPaletteEntries(handle, 0, 1, out), 0u);
        EXPECT_EQ(setPaletteEntries(handle, 0, 1, out), 0u);
        EXPECT_EQ(getNearestPaletteIndex(handle, rgb(1, 2, 3)), CLR_INVALID);
        EXPECT_FALSE(deletePalette(handle));
    }
}

} // namespace
} // namespace platform
