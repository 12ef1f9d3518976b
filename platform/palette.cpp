/*
 * Logical palettes kept in a handle registry: each handle is the address of a Palette the registry
 * owns, and every call first checks under the registry's mutex that the handle is live, giving
 * null, false, 0 or CLR_INVALID when it is not. The copying calls clamp the requested range to the
 * palette's entries instead of failing. Palettes are never empty, because both creators refuse an
 * empty list.
 */
#include "palette.h"

#include "handleregistry.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

// Created on first use; one registry and one mutex serve every palette call.
HandleRegistry<Palette>& palettes() {
    static HandleRegistry<Palette> registry;
    return registry;
}

} // namespace

HPALETTE createPalette(const LOGPALETTE* logPalette) {
    if (!logPalette || logPalette->palNumEntries == 0)
        return nullptr;
    // palPalEntry is declared with one element but the record carries palNumEntries of them.
    const PALETTEENTRY* first = logPalette->palPalEntry;
    // The record's entries are copied, so the caller may free the record once this returns.
    return createPalette(std::vector<PALETTEENTRY>(first, first + logPalette->palNumEntries),
                         logPalette->palVersion);
}

HPALETTE createPalette(std::vector<PALETTEENTRY> entries, std::uint16_t version) {
    if (entries.empty())
        return nullptr;
    auto palette = std::make_unique<Palette>();
    palette->version = version;
    palette->entries = std::move(entries);
    return palettes().add(std::move(palette));
}

// Removing destroys the Palette, so every copy of the handle is refused afterwards.
bool deletePalette(HPALETTE palette) {
    return palettes().remove(palette);
}

bool isPalette(HPALETTE palette) {
    return palettes().with(palette, false, [](Palette&) { return true; });
}

unsigned paletteEntryCount(HPALETTE palette) {
    return palettes().with(palette, 0u, [](Palette& p) { return unsigned(p.entries.size()); });
}

// Example: with 256 entries, start 250 and count 10, only entries 250 to 255 are copied and 6 is
// returned; a start of 256 or more copies nothing.
unsigned getPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* out) {
    if (!out)
        return 0;
    return palettes().with(palette, 0u, [&](Palette& p) {
        if (start >= p.entries.size())
            return 0u;
        unsigned copied = std::min<std::size_t>(count, p.entries.size() - start);
        std::copy_n(p.entries.begin() + start, copied, out);
        return copied;
    });
}

unsigned setPaletteEntries(HPALETTE palette, unsigned start, unsigned count,
                           const PALETTEENTRY* entries) {
    if (!entries)
        return 0;
    return palettes().with(palette, 0u, [&](Palette& p) {
        if (start >= p.entries.size())
            return 0u;
        // As with reading, the count is clamped to the entries left from start; the palette never
        // grows.
        unsigned written = std::min<std::size_t>(count, p.entries.size() - start);
        std::copy_n(entries, written, p.entries.begin() + start);
        return written;
    });
}

// The squared distance fits an int easily, at most 3 × 255² = 195075. A strict comparison keeps
// the first of equally near entries: for black, entries 0 = (10,0,0) and 1 = (0,10,0) both give
// 100 and index 0 wins.
std::uint32_t getNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    return palettes().with(palette, CLR_INVALID, [&](Palette& p) {
        std::uint32_t best = CLR_INVALID;
        int bestDistance = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < p.entries.size(); ++i) {
            const PALETTEENTRY& e = p.entries[i];
            int dr = int(e.peRed) - redOf(color);
            int dg = int(e.peGreen) - greenOf(color);
            int db = int(e.peBlue) - blueOf(color);
            int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = std::uint32_t(i);
            }
        }
        return best;
    });
}

} // namespace platform
