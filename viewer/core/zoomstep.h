// The zoom commands' arithmetic: Zoom In multiplies by the zoom factor setting (percent), Zoom
// Out divides by it, No Zoom returns to 1; no limit either way. Whether the background is
// erased follows from whether the picture can only have grown.
#pragma once

namespace tavion {

enum class ZoomCommand { In, Out, None };

struct ZoomChange {
    double zoom = 1.0;
    bool erase = false; // the new picture may be smaller than the old one
};

ZoomChange zoomChange(ZoomCommand command, double currentZoom, int zoomFactorPercent);

} // namespace tavion
