// Display bitmaps made from raw images: a windowed grey ramp, true colour, and colour-table
// (palette) images. Every returned PackedDib belongs to the caller.
#pragma once

#include "imagelib/rawimage.h"

#include <cstddef>
#include <limits>

// Grey 8-bit PackedDib with a ramp of `levels` (2 to 256) entries, inverted for `invert`; each
// pixel is mapped through the descriptor's window. Null for an empty or short block.
void* kvMakeDibFromRawImg(void* raw, CRawImgDesc* desc, unsigned short levels);

// 24-bit PackedDib from red, green, blue raw triplets.
void* kvMakeDibFromRawRGBImg(void* raw, CRawImgDesc* desc);

// Means "trust `entries`": callers that know the length of their tables pass it instead.
constexpr std::size_t kvLutWordsUnknown = std::numeric_limits<std::size_t>::max();

// Colour-table image. `entries` 1 to 256: 8-bit PackedDib whose table takes the low byte of each
// table word for 8-bit LUT data (`lutBits` 8), else the high byte; `entries` 0 (65536) or above
// 256: 24-bit PackedDib looked up per pixel. `lutWords` is the length of each table in words;
// a table shorter than the entries it must supply gives null.
void* kvMakeDibFromRawPaletteImg(void* raw, CRawImgDesc* desc, unsigned short* red,
                                 unsigned short* green, unsigned short* blue,
                                 unsigned short entries, unsigned char lutBits,
                                 std::size_t lutWords = kvLutWordsUnknown);
