// Painting PackedDibs onto a device context: unscaled when source and destination have the
// same size, stretched without smoothing otherwise. Source rectangles count rows from the top.
#pragma once

#include "platform/devicecontext.h"
#include "platform/gdi.h"

// Paints `source` of the bitmap onto `dest`, with `palette` (optional) selected meanwhile.
// Returns the rows drawn; 0 for a null argument, an empty rectangle or a failure.
int kvPaintDib(platform::HDC dc, platform::RECT* dest, void* dib, platform::RECT* source,
               platform::HPALETTE palette);

// The same without a palette; 1 when something was drawn, else 0.
int kvDrawDib(platform::HDC dc, platform::RECT* dest, void* dib, platform::RECT* source);

// 1 when the device is palette-based with a 256-entry system palette, else 0 (always 0 on
// true-colour displays).
int kvAcceptPalettes(platform::HDC dc);
