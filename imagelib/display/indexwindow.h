// The window on the index scale of a linear grey bitmap: the grey level of each of its 236
// indices, shared by the colour-table and the dynamic-palette fast paths.
#pragma once

#include <array>
#include <cstdint>

namespace gravon {

constexpr unsigned kIndexLevels = 236;
using IndexLevels = std::array<std::uint8_t, kIndexLevels>;

// Levels for a window over stored values 0 to `max` (positive).
IndexLevels indexWindowLevels(long width, long center, long max);

} // namespace gravon
