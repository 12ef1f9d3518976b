/*
 * Derives a raw frame's default window from its value range, and rewrites a grey bitmap's colour
 * table or a dynamic palette for a new window. kvMakeWidthLevel writes minValue, maxValue,
 * windowWidth and windowCenter into the descriptor, and the grey bitmap builder then maps pixels
 * with that window. Both rewriters take their levels from gravon::indexWindowLevels on the same
 * index scale (width, centre, max), so a bitmap and a palette given the same arguments show the
 * same greys. Only the first kIndexLevels entries are written, and pixels are never touched.
 */
#include "windowing.h"

#include "imagelib/display/indexwindow.h"
#include "imagelib/zoom/rawimageaccess.h"
#include "platform/diblayout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using platform::LockedBlock;

namespace {

void findRange(const std::uint8_t* pixels, std::size_t count, CRawImgDesc& desc) {
    // Starting at the opposite extremes makes the first pixel set both bounds.
    std::uint8_t low = 255;
    std::uint8_t high = 0;
    for (std::size_t i = 0; i < count; ++i) {
        low = std::min(low, pixels[i]);
        high = std::max(high, pixels[i]);
    }
    desc.minValue = low;
    desc.maxValue = high;
}

// The scan runs over every pixel of every frame shown. Unsigned words are compared as signed
// ones offset by 0x8000, for which every x86-64 processor has vector minimum and maximum.
void findRange(const std::uint16_t* pixels, std::size_t count, CRawImgDesc& desc) {
    std::int16_t low = INT16_MAX;
    std::int16_t high = INT16_MIN;
    for (std::size_t i = 0; i < count; ++i) {
        // Flipping the top bit keeps the order: 3 becomes 0x8003 (-32765) and 900 becomes 0x8384
        // (-31868). The same flip on the way out restores the word.
        const auto value = static_cast<std::int16_t>(pixels[i] ^ 0x8000);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    desc.minValue = static_cast<std::uint16_t>(low) ^ 0x8000;
    desc.maxValue = static_cast<std::uint16_t>(high) ^ 0x8000;
}

void setDefaultWindow(CRawImgDesc& desc) {
    // A range of 3 to 900 gives width 897 and centre 451; a flat frame gives width 0, centred on
    // its one value.
    desc.windowWidth = desc.maxValue - desc.minValue;
    desc.windowCenter = desc.minValue + desc.windowWidth / 2;
}

} // namespace

// Returns 0 on every path. A null descriptor or an invalid source leaves the descriptor as it was.
unsigned short kvMakeWidthLevel(void* raw, CRawImgDesc* desc) {
    if (!desc)
        return 0;
    const std::size_t sampleBytes = gravon::rawSampleBytes(desc->bits);
    gravon::RawImageAccess source(raw, *desc, sampleBytes);
    if (!source.valid())
        return 0;
    // Only one-byte samples are scanned as bytes; any other size is read as 16-bit words.
    if (sampleBytes == 1)
        findRange(source.bytes(), source.pixelCount(), *desc);
    else
        findRange(reinterpret_cast<const std::uint16_t*>(source.bytes()), source.pixelCount(),
                  *desc);
    setDefaultWindow(*desc);
    return 0;
}

// Returns 1 after rewriting the ramp. It returns 0, with the block unchanged, when the block is no
// bitmap, has fewer than kIndexLevels colours, or max <= 0.
int kvChangeRawWindowing(void* dib, long width, long center, long max) {
    LockedBlock block(dib);
    const std::optional<platform::DibLayout> layout = platform::describeDib(block);
    if (!layout || layout->colors < gravon::kIndexLevels || max <= 0)
        return 0;
    platform::RGBQUAD* table = layout->table;
    // Inversion is read from the current ramp, and the new levels are flipped to keep it. Equal
    // end entries count as upright.
    const bool inverted = table[gravon::kIndexLevels - 1].rgbRed < table[0].rgbRed;
    const gravon::IndexLevels levels = gravon::indexWindowLevels(width, center, max);
    for (unsigned i = 0; i < gravon::kIndexLevels; ++i) {
        const std::uint8_t level = inverted ? 255 - levels[i] : levels[i];
        // The colour is grey, so the RGBQUAD's blue, green and red all take the same level, and
        // the reserved byte is 0.
        table[i] = {level, level, level, 0};
    }
    return 1;
}

platform::HPALETTE kvCreateDynPalette() {
    std::vector<platform::PALETTEENTRY> entries(gravon::kIndexLevels);
    for (unsigned i = 0; i < gravon::kIndexLevels; ++i) {
        // This divides by kIndexLevels, not by kIndexLevels - 1, so the last entry is 253; the
        // first kvChangeDynPalette call replaces these levels.
        const auto level = static_cast<std::uint8_t>(i * 255 / gravon::kIndexLevels);
        entries[i] = {level, level, level, platform::PC_RESERVED};
    }
    return platform::createPalette(std::move(entries), platform::PALETTE_VERSION);
}

void kvChangeDynPalette(platform::HPALETTE palette, long width, long center, long max) {
    // A null palette or a max of 0 or below returns without a change.
    if (!palette || max <= 0)
        return;
    const gravon::IndexLevels levels = gravon::indexWindowLevels(width, center, max);
    std::vector<platform::PALETTEENTRY> entries(gravon::kIndexLevels);
    for (unsigned i = 0; i < gravon::kIndexLevels; ++i)
        entries[i] = {levels[i], levels[i], levels[i], platform::PC_RESERVED};
    // The new entries overwrite palette entries 0 to kIndexLevels - 1.
    platform::setPaletteEntries(palette, 0, gravon::kIndexLevels, entries.data());
}
