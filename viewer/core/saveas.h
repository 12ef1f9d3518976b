// Save As: the displayed frame as a picture file of the image library's writers, or as a RAW
// volume. The chosen type of each kind of image is kept for the run.
#pragma once

#include <QString>

namespace tavion {

class CTavionView;

// The path with ".ext" added unless its last four characters already name the type, in any case.
QString picturePathWithExtension(const QString& path, const QString& extension);

void saveAs(CTavionView& view);

} // namespace tavion
