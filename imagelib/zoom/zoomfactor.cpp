/*
 * Holds both zoom-factor rules: an inclusive band around 1, and a side length rounded half up, so
 * 3 × 1.5 = 4.5 gives 5.
 */
#include "zoomfactor.h"

#include <cmath>

bool kvIsUnityZoom(double factor) {
    return factor >= 0.99 && factor <= 1.01;
}

unsigned short kvZoomedLength(unsigned short length, double factor) {
    if (!std::isfinite(factor) || factor <= 0.0)
        return 0;
    const double zoomed = std::trunc(length * factor + 0.5);
    return zoomed <= 65535.0 ? static_cast<unsigned short>(zoomed) : 0;
}
