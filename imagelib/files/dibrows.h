// Picture-order access to the PackedDibs that the picture files read and write: the picture's
// first row is the bitmap's last stored row.
#pragma once

#include "platform/diblayout.h"

#include <cstdint>

namespace gravon {

inline std::uint8_t* topDownRow(const platform::DibLayout& dib, int y) {
    return dib.bits + static_cast<std::size_t>(dib.height - 1 - y) * dib.stride;
}

// Picture row `y` as red, green, blue triplets (3 × width bytes), as dibRgbRow reads them.
void rgbRowTopDown(const platform::DibLayout& dib, int y, std::uint8_t* out);

// A new zero-filled 8-bit PackedDib whose 256-entry table is the grey ramp (entry i = i, i, i);
// null for sizes out of range or short memory.
void* newGreyDib(std::int64_t width, std::int64_t height);

} // namespace gravon
