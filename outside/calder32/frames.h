// The pixels of a secondary-capture image made from pictures: every picture becomes one frame,
// either 8-bit grey (MONOCHROME2) or 8-bit RGB, rows top first.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace calder {

enum class FrameColour { Monochrome2, Rgb };

struct Frames {
    int width = 0;
    int height = 0;
    int count = 0;
    FrameColour colour = FrameColour::Rgb;
    std::vector<std::uint8_t> bytes; // frame after frame; RGB interleaved
};

struct FramesOrReason {
    std::optional<Frames> frames;
    QString reason; // why there are none
};

// Frames from `count` PackedDibs of one size, 8-bit with a colour table or 24-bit. Grey when
// `monochrome` is set (colours become their luminance) or when every picture is 8-bit with a
// table of greys only.
FramesOrReason framesFromPictures(void* const* pictures, int count, bool monochrome);

} // namespace calder
