// How the gravon32 fuzz targets read their input: a few leading bytes choose what the image
// object would ask for (layout, transfer syntax), the rest is the compressed frame.
#pragma once

#include "imagelib/codecs/framelayout.h"
#include "imagelib/codecs/jpegframeheader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace gravon::fuzz {

// RLE input: width − 1, height − 1, kind (grey or colour, 8 or 16 bits), then the frame.
inline constexpr std::size_t rleLayoutBytes = 3;

inline FrameLayout rleLayout(std::span<const std::uint8_t, rleLayoutBytes> prefix) {
    FrameLayout layout;
    layout.width = std::uint16_t(prefix[0] + 1);
    layout.height = std::uint16_t(prefix[1] + 1);
    layout.samples = prefix[2] & 1 ? 3 : 1;
    layout.bytesPerSample = prefix[2] & 2 ? 2 : 1;
    return layout;
}

// JPEG input: the layout the image would have if its attributes matched the frame header
// (small ones only, so that a run is not spent allocating), else a small fixed one.
inline FrameLayout jpegLayout(std::span<const std::uint8_t> stream) {
    FrameLayout layout{8, 8, 1, 1};
    const auto header = findJpegFrameHeader(stream);
    if (header && header->width > 0 && header->height > 0 &&
        std::size_t(header->width) * std::size_t(header->height) <= (1u << 20)) {
        layout.width = std::uint16_t(header->width);
        layout.height = std::uint16_t(header->height);
        layout.samples = header->components == 3 ? 3 : 1;
        layout.bytesPerSample = header->precision > 8 ? 2 : 1;
    }
    return layout;
}

// JPEG frame input: one byte choosing the transfer syntax, then the stream.
inline constexpr const char* jpegSyntaxes[] = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51",
                                               "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70",
                                               "1.2.840.10008.1.2.4.55"};

inline const char* jpegSyntax(std::uint8_t selector) {
    return jpegSyntaxes[selector % (sizeof jpegSyntaxes / sizeof jpegSyntaxes[0])];
}

} // namespace gravon::fuzz
