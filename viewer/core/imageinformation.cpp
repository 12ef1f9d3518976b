/*
 * Reads the frame count, stored and nominal sizes, bit depth, photometric interpretation and
 * encoding flags of a KVT_DicomImage into the display texts of ImageInformation.
 */
#include "imageinformation.h"

#include "imagelib/gravon32.h"

namespace tavion {
namespace {

QString yesNo(int flag) {
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString size(int width, int height) {
    // Width 512 and height 256 give "512x256".
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

} // namespace

ImageInformation imageInformation(KVT_DicomImage& image) {
    // Zero-filled, so the text is empty rather than garbage if the call writes nothing.
    char photometric[64] = {};
    image.GetPhotometricInterpretation(photometric);
    return {QString::number(image.GetNumber()),
            size(image.GetWidth(), image.GetHeight()),
            size(image.GetNominalWidth(), image.GetNominalHeight()),
            QString::number(image.GetBitsPerPixel()),
            QString::fromLatin1(photometric),
            yesNo(image.IsEncoded()),
            yesNo(image.IsLossy())};
}

} // namespace tavion
