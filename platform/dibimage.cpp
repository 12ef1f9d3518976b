/*
 * Turns a PackedDib into a QImage. It either decodes a Motion JPEG frame stored after the header
 * or converts uncompressed rows that describeDib has checked. Both paths clip the requested rows
 * to the picture and report the first row used back through firstRow. 24-bit and 8-bit rows are
 * wrapped in place and mirrored so the top row comes first. 1-bit and 4-bit pixels are unpacked
 * one by one into an indexed image.
 */
#include "dibimage.h"

#include "diblayout.h"
#include "videocompressor.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

QList<QRgb> colourTable(const DibLayout& dib) {
    // Indices past the bitmap's own table show black instead of reading beyond it.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    // At most 256 entries are read, the most an 8-bit index can reach.
    for (unsigned i = 0; i < std::min(dib.colors, 256u); ++i)
        table[static_cast<int>(i)] =
            qRgb(dib.table[i].rgbRed, dib.table[i].rgbGreen, dib.table[i].rgbBlue);
    return table;
}

// Rows [first, first + count) counted from the top.
QImage convertRows(const DibLayout& dib, int first, int count) {
    // Those rows lie contiguously in the block, the lowest of them first.
    const std::uint8_t* lowest =
        dib.bits + static_cast<std::size_t>(dib.height - first - count) * dib.stride;
    // For example, with height 100, first 10 and count 5, the wanted rows begin 85 rows into the
    // block, because the block stores the bottom row first.
    const auto stride = static_cast<qsizetype>(dib.stride);
    // mirrored returns a new image, so the result no longer points into the block and has its top
    // row first.
    if (dib.bitCount == 24)
        return QImage(lowest, dib.width, count, stride, QImage::Format_BGR888)
            .mirrored(false, true);
    if (dib.bitCount == 8) {
        QImage image =
            QImage(lowest, dib.width, count, stride, QImage::Format_Indexed8).mirrored(false, true);
        image.setColorTable(colourTable(dib));
        return image;
    }
    QImage image(dib.width, count, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    image.setColorTable(colourTable(dib));
    for (int y = 0; y < count; ++y) {
        // Output row y reads block row count-1-y, which turns the bottom-up storage around.
        const std::uint8_t* row = lowest + static_cast<std::size_t>(count - 1 - y) * dib.stride;
        uchar* out = image.scanLine(y);
        for (int x = 0; x < dib.width; ++x)
            out[x] = static_cast<uchar>(dibIndex(row, dib.bitCount, x));
    }
    return image;
}

QImage motionJpegImage(const LockedBlock& block) {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.bytes());
    // isMotionJpeg has already ensured the block holds at least the header, so this subtraction
    // cannot wrap.
    const std::size_t available = block.size() - sizeof(*header);
    // The int limit is needed because fromData takes an int length.
    if (header->biSizeImage > available || header->biSizeImage > INT32_MAX)
        return {};
    return QImage::fromData(block.bytes() + sizeof(*header), static_cast<int>(header->biSizeImage),
                            "JPEG");
}

bool isMotionJpeg(const LockedBlock& block) {
    if (!block || block.size() < sizeof(BITMAPINFOHEADER))
        return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.bytes());
    // A frame is recognised by a 40-byte header whose compression field holds the Motion JPEG
    // handler code.
    return header->biSize == sizeof(*header) && header->biCompression == kMotionJpegHandler;
}

// The rows [first, end) of a picture `height` rows high that a request for `count` rows from
// `first` may convert.
std::pair<int, int> clippedRows(int first, int count, int height) {
    // For example, first -5, count 20 and height 10 give [0, 10). A negative count is treated as
    // 0, and the 64-bit sum keeps first + count from overflowing.
    const int from = std::clamp(first, 0, height);
    const auto end =
        std::clamp<std::int64_t>(std::int64_t{first} + std::max(count, 0), from, height);
    return {from, static_cast<int>(end)};
}

} // namespace

QImage dibImage(void* dib) {
    int first = 0;
    // kMaxDibSide as the count reaches every row, since no bitmap accepted here is taller.
    return dibImageRows(dib, first, kMaxDibSide);
}

QImage dibImageRows(void* dib, int& firstRow, int rowCount) {
    LockedBlock block(dib);
    if (isMotionJpeg(block)) {
        QImage image = motionJpegImage(block);
        // A failed decode gives a null image of height 0, so the range is empty and the copy is
        // null too.
        const auto [first, end] = clippedRows(firstRow, rowCount, image.height());
        firstRow = first;
        return image.copy(0, first, image.width(), end - first);
    }
    const std::optional<DibLayout> layout = describeDib(block);
    if (!layout)
        return {};
    const auto [first, end] = clippedRows(firstRow, rowCount, layout->height);
    firstRow = first;
    // An empty range gives a null image rather than one with zero rows.
    if (end == first)
        return {};
    return convertRows(*layout, first, end - first);
}

} // namespace platform
