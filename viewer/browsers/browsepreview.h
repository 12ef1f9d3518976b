// The preview of the selected image in a browser: the first frame fitted into the frame's inner
// rectangle, keeping its proportions, on black. The image object is kept for its path, so a
// repaint shows the same picture without reading the file again.
#pragma once

#include "platform/gdi.h"

#include <QRect>
#include <QString>

#include <memory>

class KVT_DicomImage;
class QPainter;

namespace tavion {

// Where a bitmap of w by h pixels is drawn inside `inner` (right and bottom exclusive, as the
// painting functions take them).
platform::RECT previewDestination(const QRect& inner, int w, int h);

class BrowsePreview {
public:
    BrowsePreview();
    ~BrowsePreview();
    BrowsePreview(const BrowsePreview&) = delete;
    BrowsePreview& operator=(const BrowsePreview&) = delete;

    // Fills `inner` with black and draws the image of `path` in it; false when the file
    // cannot be loaded as an image (nothing but the black is drawn then).
    bool paint(QPainter& painter, const QRect& inner, const QString& path);

private:
    KVT_DicomImage* imageFor(const QString& path);

    QString cachedPath_;
    std::unique_ptr<KVT_DicomImage> image_;
};

} // namespace tavion
