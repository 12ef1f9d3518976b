// Pixel reads of a PackedDib that every bit count shares: a row of colours, for the converters
// that turn bitmaps into other forms.
#pragma once

#include "platform/diblayout.h"

#include <cstdint>

namespace gravon {

// Bitmap row `y` (counted from the bottom, as stored) as red, green, blue triplets; an index
// past the colour table shows black.
void dibRgbRow(const platform::DibLayout& dib, int y, std::uint8_t* rgb);

} // namespace gravon
