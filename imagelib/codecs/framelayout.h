// The raw image a decoded frame must fill: its size comes from the image's attributes, never
// from the stream, so that no decoder writes more than the image holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gravon {

struct FrameLayout {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    int samples = 1;        // 1 (grey, palette) or 3 (interleaved colour)
    int bytesPerSample = 1; // 1, or 2 for 16-bit little-endian words
    // Three samples stored as YCbCr (photometric "YBR..."), which the DCT decoders turn into
    // RGB; libjpeg reads the colour model from the stream instead.
    bool ycbcr = false;

    std::size_t pixels() const { return std::size_t(width) * height; }
    std::size_t bytesPerPixel() const { return std::size_t(samples) * bytesPerSample; }
    std::size_t bytes() const { return pixels() * bytesPerPixel(); }
};

// The layout of an encoded frame of an image: 3 samples when the photometric token is "RGB" or
// begins with "YBR" (then YCbCr), else 1; bytes per sample from Bits Allocated, which must be 8
// or 16.
// False for any other Bits Allocated.
bool encodedFrameLayout(std::uint16_t rows, std::uint16_t columns, std::uint16_t bitsAllocated,
                        const char* photometric, FrameLayout& layout);

} // namespace gravon
