// Subimage selection: the points a user clicks on an 8-bit image, each the top-left corner of a
// fixed-size rectangle, the search that snaps them onto bright picture edges, and the check
// that every rectangle lies inside the image before anything is exported.
#pragma once

#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavion {

// Process-wide for the run, changed by the Subimage Parameters dialog.
struct SubimageParams {
    int searchSize = 50; // side of the square the search looks through
    int threshold = 120; // a 2 x 2 block is bright when its average is above this
    int width = 480;
    int height = 480;
    int offsetX = 15; // taken from the column found
    int offsetY = 15; // taken from the row found
};
SubimageParams& subimageParams();

inline constexpr int kMaxSubimagePoints = 100;

class SubimageSelection {
public:
    // Adds the image point under a window point: (window + scroll) / zoom, rounded. A click
    // beyond the last place is ignored (false).
    bool add(QPoint windowPoint, QPoint scroll, double zoom);
    void clear() { points_.clear(); }
    int count() const { return int(points_.size()); }
    const std::vector<QPoint>& points() const { return points_; }
    std::vector<QPoint>& points() { return points_; }

private:
    std::vector<QPoint> points_;
};

// One frame's raw bytes, one per pixel, rows top-down `width` long.
struct BytePicture {
    const std::uint8_t* pixels;
    std::size_t size;
    int width;
    int height;
};

// The first 2 x 2 block inside the search square from `from` (row by row, left to right) whose
// sum is above 4 x threshold, moved back by the offsets; nothing when there is none. Blocks
// that would reach outside the picture are not looked at.
std::optional<QPoint> findBrightBlock(const BytePicture& picture, QPoint from,
                                      const SubimageParams& params);

// The first point whose rectangle leaves the image (negative coordinates included; with an
// empty or negative subimage size every point fails), if any.
std::optional<QPoint> firstPointOutOfBounds(const std::vector<QPoint>& points, int imageWidth,
                                            int imageHeight, const SubimageParams& params);

} // namespace tavion
