// Conversions between PackedDibs and device-dependent bitmaps (screen-format images), as the
// clipboard and the acquisition paths exchange them. The caller owns what is returned.
#pragma once

#include "platform/bitmap.h"
#include "platform/devicecontext.h"
#include "platform/palette.h"

// A screen-compatible bitmap of the PackedDib; null for an invalid one. Displays have no
// palette hardware, so `palette` does not change the colours.
platform::HBITMAP kvMakeBitmap(void* dib, platform::HPALETTE palette);

// The bitmap's palette (null without a colour table) and a device-dependent bitmap for `dc`.
// Returns 1 with both stored; 0, storing nothing, when the bitmap cannot be made.
int kvMakeBitmapAndPalette(platform::HDC dc, void* dib, platform::HBITMAP* bitmap,
                           platform::HPALETTE* palette);

// A 24-bit PackedDib of a device-dependent bitmap; null for a null bitmap or on failure.
void* kvMakeDib(platform::HBITMAP bitmap, platform::HPALETTE palette);
