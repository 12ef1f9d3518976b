#include "magnifier.h"

#include "platform/dibimage.h"

#include <QImage>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// A rectangle from 64-bit corner values; nothing when it leaves the int range that Qt and the
// RECT fields hold, so that points near the limits cannot wrap around.
std::optional<QRect> rectWithin(std::int64_t left, std::int64_t top, int side) {
    constexpr std::int64_t low = INT32_MIN / 2, high = INT32_MAX / 2;
    if (left < low || top < low || left + side > high || top + side > high)
        return std::nullopt;
    return QRect(static_cast<int>(left), static_cast<int>(top), side, side);
}

} // namespace

int kvMagnifyDib(platform::HDC dc, platform::POINT destCenter, platform::POINT sourcePoint,
                 int size, double factor, void* dib, platform::HPALETTE palette,
                 platform::RECT* lensRect) {
    // The lens and its source square must stay far inside the int range.
    constexpr int maxLens = 1 << 16;
    if (!dib || !dc || size <= 0 || size >= maxLens || !std::isfinite(factor) || factor <= 0)
        return 0;
    size += size % 2;
    const double halfDivisor = std::trunc(2 * factor + 0.5);
    const double sourceSide = std::trunc(size / factor + 0.5);
    if (halfDivisor < 1 || sourceSide < 1 || sourceSide > maxLens)
        return 0;
    const int half = size / static_cast<int>(halfDivisor);
    const int side = static_cast<int>(sourceSide);
    const std::optional<QRect> lens = rectWithin(std::int64_t{destCenter.x} - size / 2,
                                                 std::int64_t{destCenter.y} - size / 2, size);
    // The source square's lower edge lies `half` rows below the source point.
    const std::optional<QRect> source = rectWithin(std::int64_t{sourcePoint.x} - half,
                                                   std::int64_t{sourcePoint.y} + half - side, side);
    if (!lens || !source)
        return 0;

    int firstRow = source->top();
    const QImage image = platform::dibImageRows(dib, firstRow, source->height());
    platform::HPALETTE previous = palette ? dc->selectPalette(palette) : nullptr;
    dc->setStretchMode(platform::COLORONCOLOR);
    const int rows =
        image.isNull() ? 0 : dc->stretchImage(*lens, image, source->translated(0, -firstRow));
    if (palette)
        dc->selectPalette(previous);
    if (lensRect)
        *lensRect = {lens->left(), lens->top(), lens->left() + size, lens->top() + size};
    return rows;
}
