/*
 * Looks for the first frame header in a JPEG stream that begins with SOI. It steps over fill bytes
 * and stand-alone markers, and skips other segments by their length fields. It returns the
 * header's marker, precision, size and component count, or nothing at EOI, at SOS, or when the
 * header would run past the end.
 */
#include "imagelib/codecs/jpegframeheader.h"

namespace gravon {
namespace {

bool isFrameMarker(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool standsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

} // namespace

std::optional<JpegFrameHeader> findJpegFrameHeader(std::span<const std::uint8_t> stream) {
    const std::size_t size = stream.size();
    if (size < 2 || stream[0] != 0xFF || stream[1] != 0xD8)
        return std::nullopt;
    std::size_t pos = 2;
    while (pos + 1 < size) {
        if (stream[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const std::uint8_t marker = stream[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0x00 || standsAlone(marker))
            continue;
        // A scan or end of image before any SOFn means there is no frame header to report. The
        // size test guards the two-byte length read that follows.
        if (marker == 0xD9 || marker == 0xDA || pos + 2 > size)
            return std::nullopt;
        const std::size_t length = std::size_t(stream[pos]) << 8 | stream[pos + 1];
        if (isFrameMarker(marker)) {
            if (length < 8 || pos + 8 > size)
                return std::nullopt;
            JpegFrameHeader header;
            header.marker = marker;
            header.precision = stream[pos + 2];
            header.height = stream[pos + 3] << 8 | stream[pos + 4];
            header.width = stream[pos + 5] << 8 | stream[pos + 6];
            header.components = stream[pos + 7];
            return header;
        }
        // pos sits on the length field, so a length of 16 moves past that field and a 14-byte
        // payload. Lengths below 2 still advance by 2, which keeps the loop moving forward.
        pos += length < 2 ? 2 : length;
    }
    return std::nullopt;
}

} // namespace gravon
