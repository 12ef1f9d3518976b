// The window a windowing preset gives an image: CT presets are in Hounsfield units, stored CT
// values are offset by 1024; width and level both 0 ask for the image's whole range.
#pragma once

#include "windowingdrag.h"

#include <QString>

namespace tavion {

Window presetWindow(long presetWidth, long presetLevel, const QString& modality, long minValue,
                    long maxValue);

} // namespace tavion
