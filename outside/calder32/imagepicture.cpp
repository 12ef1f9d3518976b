/*
 * Copies a QImage into a new PackedDib. Grey images get a 256-step grey table, indexed and 1-bit
 * images keep their own table as 8-bit pictures, and all other formats are converted to 24-bit.
 * Rows are written bottom-up, and 24-bit pixels are reordered to blue, green, red as the bitmap
 * layout stores them.
 */
#include "imagepicture.h"

#include "platform/diblayout.h"

#include <QImage>

#include <cstring>

namespace calder {

void* pictureFromImage(const QImage& source) {
    if (source.isNull() || source.width() < 1 || source.height() < 1 ||
        source.width() > platform::kMaxDibSide || source.height() > platform::kMaxDibSide)
        return nullptr;
    // The work is done on a local copy, so conversions never alter the caller's image.
    QImage image = source;
    QList<QRgb> table;
    if (image.format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(i, i, i));
    } else {
        if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
            image = image.convertToFormat(QImage::Format_Indexed8);
        if (image.format() == QImage::Format_Indexed8)
            table = image.colorTable();
        else
            image = image.convertToFormat(QImage::Format_RGB888);
    }
    const bool indexed = image.format() != QImage::Format_RGB888;
    // An indexed image needs 1 to 256 table entries to become an 8-bit picture; otherwise the
    // result is null.
    if (indexed && (table.isEmpty() || table.size() > 256))
        return nullptr;

    void* dib = platform::newPackedDib(image.width(), image.height(), indexed ? 8 : 24,
                                       indexed ? static_cast<unsigned>(table.size()) : 0);
    if (!dib)
        return nullptr;
    platform::LockedBlock block(dib);
    const platform::DibLayout layout = *platform::describeDib(block);
    // Table entries are stored blue, green, red, then a zero reserved byte.
    for (unsigned i = 0; i < layout.colors; ++i)
        layout.table[i] = {static_cast<std::uint8_t>(qBlue(table[int(i)])),
                           static_cast<std::uint8_t>(qGreen(table[int(i)])),
                           static_cast<std::uint8_t>(qRed(table[int(i)])), 0};
    for (int y = 0; y < layout.height; ++y) {
        const uchar* line = image.constScanLine(y);
        // The image's top row goes to the bitmap's last stored row.
        std::uint8_t* row =
            layout.bits + static_cast<std::size_t>(layout.height - 1 - y) * layout.stride;
        if (indexed) {
            // One byte per pixel, so width bytes of indexes are copied as they are.
            std::memcpy(row, line, static_cast<std::size_t>(layout.width));
            continue;
        }
        for (int x = 0; x < layout.width; ++x) {
            // Qt's RGB888 bytes red, green, blue become blue, green, red.
            row[3 * x] = line[3 * x + 2];
            row[3 * x + 1] = line[3 * x + 1];
            row[3 * x + 2] = line[3 * x];
        }
    }
    return dib;
}

} // namespace calder
