/*
 * Maps each of the 236 palette indices to a grey level. The window [center - width/2, center +
 * width/2] on the stored-value scale 0..max is moved to the index scale by value * 236 / max.
 * Indices at or below the low end become 0, at or above the high end 255, and those between rise
 * linearly. Example: width 100, center 500, max 1000 gives loIndex 106 and hiIndex 129; index 117
 * gets 11 * 255 / 23 = 121.
 */
#include "indexwindow.h"

#include <algorithm>
#include <cstdint>

namespace gravon {
namespace {

// Far beyond any stored value, yet small enough that no product below can overflow.
std::int64_t bounded(long value) {
    constexpr std::int64_t limit = std::int64_t{1} << 40;
    return std::clamp<std::int64_t>(value, -limit, limit);
}

} // namespace

IndexLevels indexWindowLevels(long width, long center, long max) {
    const std::int64_t half = bounded(width) / 2;
    const std::int64_t lo = bounded(center) - half;
    std::int64_t hi = bounded(center) + half;
    // A width of 0 or 1 gives half 0; the one-step window keeps hiIndex - loIndex from being zero
    // where both ends land on the same index.
    if (hi <= lo)
        hi = lo + 1;
    const std::int64_t loIndex = lo * kIndexLevels / bounded(max);
    const std::int64_t hiIndex = hi * kIndexLevels / bounded(max);
    IndexLevels levels{};
    for (unsigned i = 0; i < kIndexLevels; ++i) {
        const std::int64_t index = i;
        if (index <= loIndex)
            levels[i] = 0;
        else if (index >= hiIndex)
            levels[i] = 255;
        else
            levels[i] = static_cast<std::uint8_t>(static_cast<double>(index - loIndex) * 255.0 /
                                                  static_cast<double>(hiIndex - loIndex));
    }
    return levels;
}

} // namespace gravon
