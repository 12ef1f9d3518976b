// Logical palettes: what an HPALETTE points to. Nothing is ever realised on a display (Linux
// displays are true-colour); palettes carry colour tables between the image library and its
// callers.
#pragma once

#include "gdi.h"

#include <cstdint>
#include <vector>

namespace platform {

struct Palette {
    std::uint16_t version = PALETTE_VERSION;
    std::vector<PALETTEENTRY> entries;
};

using HPALETTE = Palette*;

// A new palette with the record's version and entries; null for a null record or no entries.
HPALETTE createPalette(const LOGPALETTE* logPalette);
// The same from a list of entries.
HPALETTE createPalette(std::vector<PALETTEENTRY> entries, std::uint16_t version = PALETTE_VERSION);
// Frees the palette; false (and nothing done) for a null or unknown handle.
bool deletePalette(HPALETTE palette);
// True while the handle names a live palette.
bool isPalette(HPALETTE palette);
// Number of entries, 0 for a null or unknown handle.
unsigned paletteEntryCount(HPALETTE palette);
// Copies up to `count` entries from index `start` into `out`; returns how many were copied.
unsigned getPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* out);
// Overwrites up to `count` entries from index `start`; returns how many were written.
unsigned setPaletteEntries(HPALETTE palette, unsigned start, unsigned count,
                           const PALETTEENTRY* entries);
// Index of the entry nearest to `color` (least squared RGB distance, the first of equals);
// CLR_INVALID for a null, unknown or empty palette.
std::uint32_t getNearestPaletteIndex(HPALETTE palette, COLORREF color);

} // namespace platform
