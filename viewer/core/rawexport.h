// RAW volume export: frames of an RGB image as the view shows them, one after another as
// red-green-blue bytes from the top row down, with an optional ".dim" description file.
#pragma once

#include <QString>

namespace tavion {

class CTavionView;

// The description's five lines for a volume of `frames` frames of the given display size.
QString rawDescription(int width, int height, int frames, const QString& modality);

// Asks its questions and writes `path` (ending in ".raw"). 0 only when the description file
// cannot be created; every other outcome has already been told to the user.
int exportRawVolume(CTavionView& view, const QString& path);

} // namespace tavion
