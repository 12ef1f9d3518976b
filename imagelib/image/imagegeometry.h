// Pixel Aspect Ratio of the image object: parsing, sanity, and the stretch of a frame's side
// along its longer pixel side (never shrunk).
#pragma once

#include <cstdint>

namespace gravon {

struct AspectRatio {
    std::int32_t vertical = 1;
    std::int32_t horizontal = 1;
};

// Reads "vertical\horizontal" as two integers; fewer than two integers give 1\1.
AspectRatio parseAspectRatio(const char* text);

// A ratio the display would be distorted by: above 10, below 0.1, not a number, or a
// non-positive side.
bool isWeirdAspectRatio(AspectRatio ratio);

// trunc(value + 0.5) wrapped to 16 bits, as every size of a frame is kept.
std::uint16_t roundToSize(double value);

// Width stretched by horizontal / vertical when vertical < horizontal; height likewise.
std::uint16_t nominalWidth(std::uint16_t columns, AspectRatio ratio);
std::uint16_t nominalHeight(std::uint16_t rows, AspectRatio ratio);

} // namespace gravon
