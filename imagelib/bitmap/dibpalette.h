// Logical palettes of PackedDibs: from a bitmap's colour table, copies, the fixed 226-colour
// common palette, and bitmaps re-indexed onto it. The caller owns what is returned.
#pragma once

#include "platform/palette.h"

// One entry per colour-table entry (flags 0); null for a bitmap without a table.
platform::HPALETTE kvMakeDibPalette(void* dib);

// The first `entries` entries of `palette` (at most as many as it has); null for a null palette
// or no entries.
platform::HPALETTE kvDupPalette(platform::HPALETTE palette, int entries);

// The 6 x 6 x 6 colour cube without its greys (210 entries), then 16 greys.
platform::HPALETTE kvMakeCommonPalette();

// An 8-bit PackedDib of the same size whose table is the common palette and whose pixels are
// the common colours nearest to the source's; null for an invalid bitmap.
void* kvMakeCommonDib(void* dib);
