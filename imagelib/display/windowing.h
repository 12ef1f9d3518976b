// Windowing of grey frames: the default window of a raw image, and the fast path of a window
// drag, which rewrites the 236 colours of a linear bitmap instead of remapping its pixels.
#pragma once

#include "imagelib/rawimage.h"

// Fills minValue, maxValue and the default window (the full range) of `desc` from the pixels;
// writes nothing for an empty or short block. Always returns 0.
unsigned short kvMakeWidthLevel(void* raw, CRawImgDesc* desc);

// Rewrites the first 236 colours of a linear grey bitmap (indices spanning 0 to `max`) for the
// window, keeping an inverted ramp inverted. 1 on success; 0 for an empty or unusable block or
// a bitmap with fewer than 236 colours, and 0 with the table unchanged when `max` is not positive.
int kvChangeRawWindowing(void* dib, long width, long center, long max);
