// Build AVI file: every frame of a document's image, as the view shows it, passed through the
// compressor the user picks and written as one movie.
#pragma once

#include <QString>

namespace tavion {

class CTavionDoc;
class CTavionView;

// Frames per second for a frame time in milliseconds: 25 unless the time is above 1.
int aviFramesPerSecond(double frameTime);
// The chosen path with ".avi" added unless it already ends in "avi" or "AVI".
QString aviPathWithExtension(const QString& path);

bool buildAviEnabled(CTavionDoc& document);
void buildAviFile(CTavionView& view);

} // namespace tavion
