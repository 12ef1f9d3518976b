// A first look at a JPEG stream: which frame header (SOFn) it has and what that header says,
// so that a frame is sent to the decoder that can read it before any decoder runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace gravon {

struct JpegFrameHeader {
    std::uint8_t marker = 0; // 0xC0 to 0xCF without DHT (C4), JPG (C8) and DAC (CC)
    int precision = 0;
    int height = 0;
    int width = 0;
    int components = 0;

    bool lossless() const { return marker == 0xC3; }
};

// The first frame header of the stream, walking marker segments from SOI; nothing when the
// stream does not begin with SOI or ends before a complete frame header.
std::optional<JpegFrameHeader> findJpegFrameHeader(std::span<const std::uint8_t> stream);

} // namespace gravon
