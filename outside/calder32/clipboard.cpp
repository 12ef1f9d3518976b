// The clipboard functions: a picture on the clipboard, as an image or as Windows bitmap bytes
// ("image/bmp", with or without the 14-byte file header).
#include "contracts/calder32.h"

#include "failure.h"
#include "imagepicture.h"

#include "platform/gdi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include <cstring>

namespace {

// Requested first by clipboardImage and tested by kvAcqCanPasteFromClipboard, alongside Qt's own
// image formats.
const QString kBitmapMime = QStringLiteral("image/bmp");

// Null unless the running application is a QGuiApplication, because QGuiApplication::clipboard
// needs one; callers treat null as a clipboard without a picture.
const QMimeData* clipboardData() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard()->mimeData();
}

// Bitmap bytes as a BMP file: bytes copied from a packed bitmap get the file header they lack.
QByteArray bitmapFile(const QByteArray& bytes) {
    // Bytes that already start with "BM" carry a file header and pass through unchanged.
    if (bytes.startsWith("BM"))
        return bytes;
    platform::BITMAPINFOHEADER header{};
    if (bytes.size() < qsizetype(sizeof(header)))
        return {};
    std::memcpy(&header, bytes.constData(), sizeof(header));
    // An empty result makes clipboardImage fall back to Qt's own image data.
    if (header.biSize < sizeof(header) || header.biSize > 1024 || header.biBitCount == 0)
        return {};
    std::uint32_t colours = header.biClrUsed;
    // Eight bits or fewer with biClrUsed 0 means a full table, e.g. 8 bits gives 1 << 8 = 256
    // entries.
    if (colours == 0 && header.biBitCount <= 8)
        colours = 1u << header.biBitCount;
    if (colours > 65536)
        return {};
    // Pixel offset after the 14-byte file header, the info header and the table, e.g. 14 + 40 + 4
    // * 256 = 1078 for a plain 8-bit picture.
    std::uint32_t offset = 14 + header.biSize + 4 * colours;
    // Only a plain 40-byte header is followed by three separate 4-byte masks; larger headers hold
    // the masks themselves.
    if (header.biSize == sizeof(header) && header.biCompression == 3) // BI_BITFIELDS masks
        offset += 12;
    platform::BITMAPFILEHEADER file{};
    file.bfType = qToLittleEndian<std::uint16_t>(0x4D42);
    // The size counts the 14-byte file header plus the packed bytes.
    file.bfSize = qToLittleEndian<std::uint32_t>(std::uint32_t(14 + bytes.size()));
    file.bfOffBits = qToLittleEndian<std::uint32_t>(offset);
    return QByteArray(reinterpret_cast<const char*>(&file), sizeof(file)) + bytes;
}

// The "image/bmp" bytes are tried first; Qt's own image data is the fallback when they are missing
// or cannot be decoded.
QImage clipboardImage(const QMimeData& data) {
    if (data.hasFormat(kBitmapMime)) {
        QImage image = QImage::fromData(bitmapFile(data.data(kBitmapMime)), "BMP");
        if (!image.isNull())
            return image;
    }
    if (data.hasImage())
        return qvariant_cast<QImage>(data.imageData());
    return {};
}

} // namespace

extern "C" CALDER32_API int kvAcqCanPasteFromClipboard(void) {
    const QMimeData* data = clipboardData();
    // Answers from the formats present without decoding them, so a later paste can still fail.
    return data && (data->hasImage() || data->hasFormat(kBitmapMime)) ? 1 : 0;
}

extern "C" CALDER32_API void* kvAcqPasteFromClipboard(void) {
    const QMimeData* data = clipboardData();
    const QImage image = data ? clipboardImage(*data) : QImage();
    if (image.isNull()) {
        calder::reportFailure(QStringLiteral("The clipboard holds no picture."));
        return nullptr;
    }
    // Null for an empty image, one over 65535 pixels on a side, or short memory; otherwise the
    // caller owns the returned picture.
    void* picture = calder::pictureFromImage(image);
    if (!picture)
        calder::reportFailure(QStringLiteral("The clipboard's picture (%1 x %2 pixels) cannot be "
                                             "pasted: it is empty or larger than 65535 pixels "
                                             "on a side.")
                                  .arg(image.width())
                                  .arg(image.height()));
    return picture;
}
