/*
 * Parses and checks Pixel Aspect Ratio values and turns them into 16-bit frame sizes. The text is
 * read as two backslash-separated integers that saturate to 32 bits; a failed parse keeps the 1\1
 * default. A side is stretched only along the longer pixel side, rounded half up and wrapped to 16
 * bits.
 */
#include "imagelib/image/imagegeometry.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace gravon {
namespace {

// One "%d" conversion: optional white space and sign, then at least one digit. Out-of-range
// values saturate instead of being undefined.
bool readInteger(const char*& cursor, std::int32_t& value) {
    char* end = nullptr;
    // strtol skips leading white space and takes a sign, so " -3" reads as -3.
    long parsed = std::strtol(cursor, &end, 10);
    if (end == cursor)
        return false;
    if (parsed > INT_MAX)
        parsed = INT_MAX;
    if (parsed < INT_MIN)
        parsed = INT_MIN;
    value = std::int32_t(parsed);
    cursor = end;
    return true;
}

// Stretch `length` by longer / shorter when `shorter` < `longer`; else unchanged.
std::uint16_t stretched(std::uint16_t length, std::int32_t shorter, std::int32_t longer) {
    if (shorter >= longer)
        return length;
    // A 512-pixel side with shorter 1 and longer 2 becomes 512 * 2 / 1 = 1024.
    return roundToSize(double(length) * double(longer) / double(shorter));
}

} // namespace

AspectRatio parseAspectRatio(const char* text) {
    AspectRatio ratio;
    const char* cursor = text;
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    // "2\1" parses, but "2" or "2/1" keeps 1\1; any text after the second integer is ignored.
    if (!readInteger(cursor, vertical) || *cursor != '\\')
        return ratio;
    ++cursor;
    if (!readInteger(cursor, horizontal))
        return ratio;
    ratio.vertical = vertical;
    ratio.horizontal = horizontal;
    return ratio;
}

bool isWeirdAspectRatio(AspectRatio ratio) {
    if (ratio.vertical <= 0 || ratio.horizontal <= 0)
        return true;
    double value = double(ratio.vertical) / double(ratio.horizontal);
    // Both sides are positive here; 1\20 gives 0.05 and counts as weird, while 1\10 gives 0.1 and
    // does not.
    return !(value >= 0.1 && value <= 10.0);
}

std::uint16_t roundToSize(double value) {
    // 70000.6 rounds to 70001 and wraps to 4465; infinities and NaN give 0.
    double rounded = std::trunc(value + 0.5);
    if (!std::isfinite(rounded))
        return 0;
    double wrapped = std::fmod(rounded, 65536.0);
    if (wrapped < 0)
        wrapped += 65536.0;
    return std::uint16_t(wrapped);
}

std::uint16_t nominalWidth(std::uint16_t columns, AspectRatio ratio) {
    return stretched(columns, ratio.vertical, ratio.horizontal);
}

std::uint16_t nominalHeight(std::uint16_t rows, AspectRatio ratio) {
    return stretched(rows, ratio.horizontal, ratio.vertical);
}

} // namespace gravon
