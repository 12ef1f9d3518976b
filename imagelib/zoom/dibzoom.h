// Zoom of finished PackedDibs by duplicating or dropping pixels, used for non-square pixels and
// for bitmap zoom; 4, 8 and 24-bit bitmaps.
#pragma once

// A new PackedDib scaled by `xFactor` and `yFactor`; the input is not freed. Null for a null or
// invalid handle, another bit count, or a factor giving an empty or oversized bitmap.
void* kvDuplicateZoomDib(void* dib, double xFactor, double yFactor);

// kvDuplicateZoomDib(dib, factor, factor).
void* kvZoomDib(void* dib, double factor);
