/*
 * Keeps the process-wide subimage parameters in a function-local static and implements the point
 * geometry: turning clicks into image coordinates, snapping a point onto a bright block, and
 * checking rectangles against the image.
 */
#include "viewer/core/subimageselection.h"

namespace tavion {

SubimageParams& subimageParams() {
    static SubimageParams params;
    return params;
}

// The selection is capped at kMaxSubimagePoints, and a non-positive zoom is refused before
// dividing. For example, window (100, 40) with scroll (20, 0) at zoom 2 gives int(60.5),
// int(20.5), which is (60, 20).
bool SubimageSelection::add(QPoint windowPoint, QPoint scroll, double zoom) {
    if (count() >= kMaxSubimagePoints || zoom <= 0.0)
        return false;
    const QPoint at = windowPoint + scroll;
    points_.emplace_back(int(at.x() / zoom + 0.5), int(at.y() / zoom + 0.5));
    return true;
}

std::optional<QPoint> findBrightBlock(const BytePicture& picture, QPoint from,
                                      const SubimageParams& params) {
    // Comparing the sum of four bytes with 4 x threshold avoids a division, and long long keeps
    // the coordinates and the product from overflowing int.
    const long long limit = 4LL * params.threshold;
    for (int k = 0; k < params.searchSize; ++k) {
        const long long top = static_cast<long long>(from.y()) + k;
        if (top < 0 || top + 1 >= picture.height)
            continue;
        for (int i = 0; i < params.searchSize; ++i) {
            const long long left = static_cast<long long>(from.x()) + i;
            if (left < 0 || left + 1 >= picture.width)
                continue;
            const std::size_t at = std::size_t(top) * std::size_t(picture.width) + std::size_t(left);
            // Also requires the block's bottom-right byte to lie inside the buffer, in case size
            // is smaller than width x height.
            if (at + std::size_t(picture.width) + 1 >= picture.size)
                continue;
            const std::uint8_t* p = picture.pixels + at;
            const long long sum = p[0] + p[1] + p[picture.width] + p[picture.width + 1];
            if (sum > limit)
                return QPoint(from.x() + i - params.offsetX, from.y() + k - params.offsetY);
        }
    }
    return std::nullopt;
}

std::optional<QPoint> firstPointOutOfBounds(const std::vector<QPoint>& points, int imageWidth,
                                            int imageHeight, const SubimageParams& params) {
    for (const QPoint& point : points)
        if (params.width < 1 || params.height < 1 || point.x() < 0 || point.y() < 0 ||
            static_cast<long long>(point.x()) + params.width > imageWidth ||
            static_cast<long long>(point.y()) + params.height > imageHeight)
            return point;
    return std::nullopt;
}

} // namespace tavion
