/*
 * Builds logical palettes from a PackedDib's colour table or by copying another palette, and also
 * builds a fixed 226-colour common palette and 8-bit bitmaps re-indexed onto it. commonEntries
 * supplies the common colours to both kvMakeCommonPalette and kvMakeCommonDib, so palette indices
 * and the new bitmap's table indices agree. kvMakeCommonDib reads each source row through
 * dibRgbRow and maps every pixel through NearestCommon, which queries a temporary common palette
 * and caches each answer.
 */
#include "dibpalette.h"

#include "imagelib/bitmap/dibpixels.h"
#include "platform/diblayout.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

using platform::DibLayout;
using platform::LockedBlock;
using platform::PALETTEENTRY;

namespace {

constexpr unsigned kCommonColours = 226;

std::vector<PALETTEENTRY> commonEntries() {
    std::vector<PALETTEENTRY> entries;
    entries.reserve(kCommonColours);
    // For k = 0..5 the levels are 0, 42, 85, 127, 170, 212; 255 is never reached.
    const auto level = [](int k) { return static_cast<std::uint8_t>(255 * k / 6); };
    // Dropping r == g == b removes the cube's six greys, black included, which leaves 210 colours.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                if (!(r == g && g == b))
                    entries.push_back({level(r), level(g), level(b), 0});
    for (int i = 0; i < 16; ++i) {
        // The ramp greys are 0, 15, 31 ... 239.
        const auto grey = static_cast<std::uint8_t>(255 * i / 16);
        entries.push_back({grey, grey, grey, 0});
    }
    return entries;
}

// Nearest common colour of each source colour, asked of the palette once per distinct colour.
class NearestCommon {
public:
    explicit NearestCommon(platform::HPALETTE common) : common_(common) {}
    std::uint8_t operator()(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        const platform::COLORREF colour = platform::rgb(red, green, blue);
        // Only an unseen colour is inserted, so each distinct colour costs one palette query
        // however many pixels share it.
        auto [slot, added] = known_.try_emplace(colour, 0);
        if (added) {
            const std::uint32_t index = platform::getNearestPaletteIndex(common_, colour);
            // An index past the 226 entries becomes 0, so every byte names a table entry.
            slot->second = static_cast<std::uint8_t>(index < kCommonColours ? index : 0);
        }
        return slot->second;
    }

private:
    platform::HPALETTE common_;
    std::unordered_map<platform::COLORREF, std::uint8_t> known_;
};

void reindexPixels(const DibLayout& in, const DibLayout& out, NearestCommon& nearest) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(in.width) * 3);
    for (int y = 0; y < in.height; ++y) {
        gravon::dibRgbRow(in, y, rgb.data());
        // Each row goes to the same stored row it came from, so the bottom-up order carries over
        // unchanged.
        std::uint8_t* dest = out.bits + static_cast<std::size_t>(y) * out.stride;
        for (int x = 0; x < in.width; ++x)
            dest[x] = nearest(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
    }
}

} // namespace

platform::HPALETTE kvMakeDibPalette(void* dib) {
    LockedBlock block(dib);
    const std::optional<DibLayout> layout = platform::describeDib(block);
    if (!layout || layout->colors == 0)
        return nullptr;
    std::vector<PALETTEENTRY> entries(layout->colors);
    // RGBQUAD keeps blue first; the fields are taken by name into PALETTEENTRY's red, green, blue
    // order.
    for (unsigned i = 0; i < layout->colors; ++i)
        entries[i] = {layout->table[i].rgbRed, layout->table[i].rgbGreen, layout->table[i].rgbBlue,
                      0};
    return platform::createPalette(std::move(entries), platform::PALETTE_VERSION);
}

platform::HPALETTE kvDupPalette(platform::HPALETTE palette, int entries) {
    if (!palette || entries <= 0)
        return nullptr;
    // Asking for 10 entries of a 3-entry palette copies 3.
    std::vector<PALETTEENTRY> copy(
        std::min(static_cast<unsigned>(entries), platform::paletteEntryCount(palette)));
    if (copy.empty())
        return nullptr;
    // Shrinks to the count the palette actually returned.
    copy.resize(
        platform::getPaletteEntries(palette, 0, static_cast<unsigned>(copy.size()), copy.data()));
    return platform::createPalette(std::move(copy), platform::PALETTE_VERSION);
}

platform::HPALETTE kvMakeCommonPalette() {
    return platform::createPalette(commonEntries(), platform::PALETTE_VERSION);
}

void* kvMakeCommonDib(void* dib) {
    LockedBlock source(dib);
    const std::optional<DibLayout> in = platform::describeDib(source);
    if (!in)
        return nullptr;
    platform::HPALETTE common = kvMakeCommonPalette();
    if (!common)
        return nullptr;
    void* result = platform::newPackedDib(in->width, in->height, 8, kCommonColours);
    if (result) {
        LockedBlock target(result);
        const DibLayout out = *platform::describeDib(target);
        const std::vector<PALETTEENTRY> entries = commonEntries();
        // Written blue first as RGBQUAD, so the table reads back as the palette's colours.
        for (unsigned i = 0; i < kCommonColours; ++i)
            out.table[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        NearestCommon nearest(common);
        reindexPixels(*in, out, nearest);
    }
    platform::deletePalette(common);
    return result;
}
