/*
 * Decodes an RLE-compressed frame. A header of up to sixteen little-endian 32-bit words gives the
 * segment count and each segment's byte offset, and each segment is PackBits data for one byte
 * position of every pixel. decodeRleFrame reads the header through readHeader. It then unpacks
 * each segment with a stride of the pixel size, so segment i fills one byte of each pixel, swapped
 * pairwise for two-byte samples.
 */
#include "imagelib/codecs/rledecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace gravon {
namespace {

constexpr std::size_t headerWords = 16;
constexpr std::uint32_t firstSegmentOffset = 64;
constexpr std::size_t maxSegments = 15;

// A little-endian read of word number index. The caller must know that its four bytes exist.
std::uint32_t wordAt(std::span<const std::uint8_t> frame, std::size_t index) {
    const std::uint8_t* p = frame.data() + index * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Reads the header words as the file form allows: all 16 when word 1 is the usual 64, fewer
// otherwise (the rest stay 0), and reports such a header.
bool readHeader(std::span<const std::uint8_t> frame, std::array<std::uint32_t, headerWords>& words,
                CodecMessages& messages) {
    words.fill(0);
    const std::size_t available = frame.size() / 4;
    if (available < 2) {
        messages.diagnostic("LoadRlePixelData(): Error reading Segment table");
        return false;
    }
    words[0] = wordAt(frame, 0);
    words[1] = wordAt(frame, 1);
    const bool usual = words[1] == firstSegmentOffset;
    // When word 1 is not 64, only 15 or 14 words are read, depending on whether word 0 is 64.
    // Reads never pass the number of whole words in the frame.
    const std::size_t wanted = usual ? 16 : (words[0] == firstSegmentOffset ? 15 : 14);
    for (std::size_t i = 2; i < std::min(wanted, available); ++i)
        words[i] = wordAt(frame, i);
    if (!usual) {
        std::string line = "?????????? DUBIOUS headerSegTable (14 first) : ";
        for (std::size_t i = 0; i < 14; ++i)
            line += "  " + std::to_string(words[i]);
        messages.diagnostic(line);
    }
    return true;
}

// PackBits from `in` into every `stride`-th byte of `out`, `count` bytes at most.
void unpackSegment(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t count,
                   std::size_t stride) {
    const std::uint8_t* p = in.data();
    const std::uint8_t* const end = p + in.size();
    std::size_t produced = 0;
    while (produced < count && p < end) {
        // Control 0 to 127 copies the next control+1 bytes, -1 to -127 repeats the next byte
        // 1-control times, and -128 is skipped. For example, -3 repeats one byte four times.
        const int control = std::int8_t(*p++);
        if (control >= 0) {
            const std::size_t run =
                std::min({std::size_t(control) + 1, std::size_t(end - p), count - produced});
            if (stride == 1) {
                std::memcpy(out + produced, p, run);
            } else {
                for (std::size_t k = 0; k < run; ++k)
                    out[(produced + k) * stride] = p[k];
            }
            p += run;
            produced += run;
        } else if (control != -128) {
            if (p == end)
                break;
            const std::uint8_t value = *p++;
            const std::size_t run = std::min(std::size_t(1 - control), count - produced);
            if (stride == 1) {
                std::memset(out + produced, value, run);
            } else {
                for (std::size_t k = 0; k < run; ++k)
                    out[(produced + k) * stride] = value;
            }
            produced += run;
        }
    }
}

} // namespace

bool decodeRleFrame(std::span<const std::uint8_t> frame, const FrameLayout& layout,
                    std::span<std::uint8_t> out, CodecMessages& messages) {
    std::array<std::uint32_t, headerWords> words;
    if (!readHeader(frame, words, messages))
        return false;
    if (out.size() < layout.bytes())
        return false;
    const std::size_t bytesPerPixel = layout.bytesPerPixel();
    // A segment count of 0 is read as 1, and no more segments are used than 15 or the bytes per
    // pixel. For example, three two-byte samples make 6 bytes per pixel, so at most 6 segments are
    // used.
    const std::size_t segments =
        std::min<std::size_t>({words[0] == 0 ? 1 : words[0], maxSegments, bytesPerPixel});
    for (std::size_t i = 0; i < segments; ++i) {
        const std::uint32_t start = words[i + 1];
        // A segment whose offset lies past the frame is skipped, and its bytes of the output stay
        // as they were.
        if (start >= frame.size())
            continue;
        // Samples are little-endian words in the raw image, segments go high byte first.
        const std::size_t position = layout.bytesPerSample == 2 ? (i ^ 1) : i;
        // For two-byte samples, segment 0 goes to byte 1 and segment 1 to byte 0 of each pixel.
        unpackSegment(frame.subspan(start), out.data() + position, layout.pixels(), bytesPerPixel);
    }
    return true;
}

} // namespace gravon
