/*
 * Computes the next zoom level for a zoom command, scaling by a percentage step or resetting to 1.
 */
#include "zoomstep.h"

namespace tavion {

double zoomAfter(ZoomCommand command, double currentZoom, int zoomFactorPercent) {
    // A factor of 125 gives step 1.25, so zoom 2 becomes 2.5 on In and 1.6 on Out.
    const double step = zoomFactorPercent / 100.0;
    switch (command) {
    case ZoomCommand::In:
        return currentZoom * step;
    case ZoomCommand::Out:
        return currentZoom / step;
    case ZoomCommand::None:
        break;
    }
    return 1.0;
}

} // namespace tavion
