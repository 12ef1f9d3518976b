// How the gravon32 fuzz targets read their input: a few leading bytes choose what the image
// object would ask for (layout, transfer syntax), the rest is the compressed frame; or the
// input is where the data-set library says a frame lies.
#pragma once

#include "imagelib/codecs/encodedframesource.h"
#include "imagelib/codecs/framelayout.h"
#include "imagelib/codecs/jpegframeheader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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
// (small ones only, so that a run is not spent allocating), else a small fixed one. `ycbcr`
// stands for the photometric interpretation of a colour image, which lossless decoding ignores.
inline FrameLayout jpegLayout(std::span<const std::uint8_t> stream, bool ycbcr = false) {
    FrameLayout layout{8, 8, 1, 1};
    const auto header = findJpegFrameHeader(stream);
    if (header && header->width > 0 && header->height > 0 &&
        std::size_t(header->width) * std::size_t(header->height) <= (1u << 20)) {
        layout.width = std::uint16_t(header->width);
        layout.height = std::uint16_t(header->height);
        layout.samples = header->components == 3 ? 3 : 1;
        layout.ycbcr = ycbcr && layout.samples == 3;
        layout.bytesPerSample = header->precision > 8 ? 2 : 1;
    }
    return layout;
}

// JPEG frame input: one byte choosing the transfer syntax (its low 7 bits) and whether a colour
// image holds YCbCr (its top bit), then the stream.
inline constexpr const char* jpegSyntaxes[] = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51",
                                               "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70",
                                               "1.2.840.10008.1.2.4.55"};
inline constexpr std::uint8_t jpegYcbcrBit = 0x80;

inline const char* jpegSyntax(std::uint8_t selector) {
    return jpegSyntaxes[(selector & ~jpegYcbcrBit) %
                        (sizeof jpegSyntaxes / sizeof jpegSyntaxes[0])];
}

inline bool jpegYcbcr(std::uint8_t selector) {
    return (selector & jpegYcbcrBit) != 0;
}

// Fragment list input: little-endian 32-bit words: the frame's offset, the file's size, the
// first and the end byte of the Pixel Data element, then an offset and a length per fragment.
struct FragmentListInput {
    std::uint32_t offset = 0;
    std::uint32_t fileSize = 0;
    ByteRange pixelData;
    std::vector<FrameFragment> fragments;
};

inline std::optional<FragmentListInput> fragmentListInput(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        words.push_back(std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 |
                        std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24);
    if (words.size() < 4)
        return std::nullopt;
    FragmentListInput input{words[0], words[1], ByteRange{words[2], words[3]}, {}};
    for (std::size_t i = 4; i + 2 <= words.size(); i += 2)
        input.fragments.push_back(FrameFragment{words[i], words[i + 1]});
    return input;
}

inline std::vector<std::uint8_t> fragmentListBytes(const FragmentListInput& input) {
    std::vector<std::uint32_t> words = {input.offset, input.fileSize,
                                        std::uint32_t(input.pixelData.begin),
                                        std::uint32_t(input.pixelData.end)};
    for (const FrameFragment& fragment : input.fragments) {
        words.push_back(fragment.offset);
        words.push_back(fragment.length);
    }
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(word >> shift));
    return bytes;
}

} // namespace gravon::fuzz
