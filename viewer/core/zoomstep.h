// The zoom commands' arithmetic: Zoom In multiplies by the zoom factor setting (percent), Zoom
// Out divides by it, No Zoom returns to 1; no limit either way.
#pragma once

namespace tavion {

enum class ZoomCommand { In, Out, None };

double zoomAfter(ZoomCommand command, double currentZoom, int zoomFactorPercent);

} // namespace tavion
