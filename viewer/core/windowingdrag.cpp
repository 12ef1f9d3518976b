/*
 * Computes the window as the start window plus the pointer's offset since the drag began, times
 * ten with Shift, with both values clamped at 0.
 */
#include "windowingdrag.h"

#include <algorithm>

namespace tavion {

Window WindowingDrag::windowAt(QPoint point, bool shiftHeld) const {
    const long step = shiftHeld ? 10 : 1;
    const long width = startWindow_.width + long{point.y() - start_.y()} * step;
    const long level = startWindow_.level + long{point.x() - start_.x()} * step;
    return {std::max(width, 0L), std::max(level, 0L)};
}

} // namespace tavion
