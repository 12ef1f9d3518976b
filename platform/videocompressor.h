// The video compressors a movie export can choose from, named by their four-character handler
// codes as AVI files store them.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// "Full Frames (Uncompressed)": frames stay as they are.
constexpr std::uint32_t kFullFramesHandler = fourCC('D', 'I', 'B', ' ');
// "Motion JPEG": each frame becomes one JPEG image.
constexpr std::uint32_t kMotionJpegHandler = fourCC('M', 'J', 'P', 'G');

struct CompressorChoice {
    std::uint32_t handler;
    int quality; // 1 to 100
};

} // namespace platform
