// Windowing of grey frames: the default window of a raw image, and the fast path of a window
// drag, which rewrites the 236 colours of a linear bitmap instead of remapping its pixels.
#pragma once

#include "imagelib/rawimage.h"
#include "platform/palette.h"

// Fills minValue, maxValue and the default window (the full range) of `desc` from the pixels;
// writes nothing for an empty or short block. Always returns 0.
unsigned short kvMakeWidthLevel(void* raw, CRawImgDesc* desc);

// Rewrites the first 236 colours of a linear grey bitmap (indices spanning 0 to `max`) for the
// window, keeping an inverted ramp inverted. 1 on success; 0 for an empty or unusable block or
// a bitmap with fewer than 236 colours, and 0 with the table unchanged when `max` is not positive.
int kvChangeRawWindowing(void* dib, long width, long center, long max);

// A new dynamic palette of 236 animation entries with the ramp trunc(i × 255 / 236); the caller
// deletes it.
platform::HPALETTE kvCreateDynPalette();

// Rewrites the 236 entries of a dynamic palette for the window over stored values 0 to `max`;
// nothing changes for a null palette or a `max` that is not positive.
void kvChangeDynPalette(platform::HPALETTE palette, long width, long center, long max);
