#include "zoomstep.h"

namespace tavion {

ZoomChange zoomChange(ZoomCommand command, double currentZoom, int zoomFactorPercent) {
    const double step = zoomFactorPercent / 100.0;
    switch (command) {
    case ZoomCommand::In:
        return {currentZoom * step, false};
    case ZoomCommand::Out:
        return {currentZoom / step, true};
    case ZoomCommand::None:
        break;
    }
    return {1.0, currentZoom > 1.0};
}

} // namespace tavion
