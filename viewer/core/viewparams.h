// The window width and level last chosen for an image file: in the first 12 bytes of a DICOM
// file's preamble (marker 8559, width, level, little-endian), else in a ".tvp" file beside it.
#pragma once

#include <QString>

namespace tavion {

inline constexpr int viewParamMarker = 8559;

struct ViewParams {
    bool found = false; // false when nothing is stored (the pair 0, 0)
    int width = 0;
    int level = 0;
};

ViewParams loadViewParams(const QString& path);
// False when nothing could be stored (read-only file or directory, missing file).
bool saveViewParams(const QString& path, int width, int level);

// The ".tvp" file of a non-DICOM image: the extension of the file name replaced, or appended.
QString viewParamsFileName(const QString& imagePath);

} // namespace tavion
