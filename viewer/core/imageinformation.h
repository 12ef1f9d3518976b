// What the Image Information dialog shows of an image, each text in its final form.
#pragma once

#include <QString>

class KVT_DicomImage;

namespace tavion {

struct ImageInformation {
    QString frames;        // "%d"
    QString dimensions;    // stored columns x rows
    QString correctedSize; // after pixel-aspect correction
    QString bitsPerPixel;
    QString photometric;
    QString encoded;   // "YES" / "NO"
    QString lossyJpeg; // "YES" / "NO"
};

ImageInformation imageInformation(KVT_DicomImage& image);

} // namespace tavion
