// The magnifier lens: a square of a PackedDib around a point, drawn enlarged around another
// point of a device context.
#pragma once

#include "platform/devicecontext.h"
#include "platform/gdi.h"

// Draws a lens of `size` pixels (an odd size grows by one) centred on `destCenter`, showing the
// bitmap around `sourcePoint` (counted from the top row) enlarged by `factor`. Stores the lens
// square in `lensRect` when given. Returns the rows drawn; 0 for a null bitmap or device, a
// size or factor that gives no lens, or a failure.
int kvMagnifyDib(platform::HDC dc, platform::POINT destCenter, platform::POINT sourcePoint,
                 int size, double factor, void* dib, platform::HPALETTE palette,
                 platform::RECT* lensRect);
