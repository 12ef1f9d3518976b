/*
 * Draws a PackedDib, or a rectangle of it, onto a device context. kvPaintDib and kvDrawDib both go
 * through paint. paint checks both rectangles, converts only the source rows into a QImage, and
 * draws them either at size or stretched. kvAcceptPalettes reports whether the device has a
 * 256-entry palette.
 */
#include "dibpaint.h"

#include "platform/dibimage.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <optional>

namespace {

// A RECT as a Qt rectangle; nothing when it is empty or too large to be a real one.
std::optional<QRect> rectOf(const platform::RECT& rect) {
    // The differences are taken in 64 bits so that right minus left cannot overflow an int. Sides
    // above 2^24 are refused.
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    constexpr std::int64_t limit = 1 << 24;
    if (width <= 0 || height <= 0 || width > limit || height > limit)
        return std::nullopt;
    return QRect(rect.left, rect.top, static_cast<int>(width), static_cast<int>(height));
}

int paint(platform::HDC dc, const platform::RECT* dest, void* dib, const platform::RECT* source,
          platform::HPALETTE palette) {
    if (!dc || !dest || !dib || !source)
        return 0;
    const std::optional<QRect> to = rectOf(*dest);
    const std::optional<QRect> from = rectOf(*source);
    if (!to || !from)
        return 0;
    // Only the rows the source rectangle covers are converted.
    int firstRow = from->top();
    const QImage image = platform::dibImageRows(dib, firstRow, from->height());
    if (image.isNull())
        return 0;
    // The converted image begins at firstRow, so the source rectangle is shifted up to match. A
    // source with top 100 and height 50 becomes rows 0 to 49 of a 50-row image.
    const QRect inImage = from->translated(0, -firstRow);
    platform::HPALETTE previous = palette ? dc->selectPalette(palette) : nullptr;
    dc->setStretchMode(platform::COLORONCOLOR);
    // Equal sizes draw unscaled at the destination's top-left corner. Any other size is stretched,
    // with COLORONCOLOR set above. The drawing call's result is returned as it stands.
    const int rows = to->size() == from->size() ? dc->drawImage(to->topLeft(), image, inImage)
                                                : dc->stretchImage(*to, image, inImage);
    if (palette)
        dc->selectPalette(previous);
    return rows;
}

} // namespace

int kvPaintDib(platform::HDC dc, platform::RECT* dest, void* dib, platform::RECT* source,
               platform::HPALETTE palette) {
    return paint(dc, dest, dib, source, palette);
}

int kvDrawDib(platform::HDC dc, platform::RECT* dest, void* dib, platform::RECT* source) {
    // Reduces paint's result to 1 when it is positive and to 0 otherwise.
    return paint(dc, dest, dib, source, nullptr) > 0 ? 1 : 0;
}

int kvAcceptPalettes(platform::HDC dc) {
    return dc && dc->hasPaletteCaps() && dc->systemPaletteSize() == 256 ? 1 : 0;
}
