// The presets that match an image, and the window a preset gives it: CT presets are in Hounsfield
// units, stored CT values are offset by 1024; width and level both 0 ask for the image's whole
// range.
#pragma once

#include "windowingdrag.h"

#include "viewer/browsers/windowpresets.h"

#include <QString>
#include <vector>

namespace tavion {

// The presets offered for an image of `modality`, in list order: those for "*" and those whose
// modality is exactly the same.
std::vector<const WindowPreset*> matchingPresets(const std::vector<WindowPreset>& presets,
                                                 const QString& modality);

Window presetWindow(long presetWidth, long presetLevel, const QString& modality, long minValue,
                    long maxValue);

} // namespace tavion
