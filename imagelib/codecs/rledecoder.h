// DICOM RLE Lossless frames: a header of 16 little-endian words (segment count, then segment
// offsets from the header's start) and PackBits segments, one per byte plane, most significant
// byte of a sample first.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/framelayout.h"

#include <cstdint>
#include <span>

namespace gravon {

// Decodes the RLE frame `frame` (header and segments, nothing beyond) into `out`, which holds
// layout.bytes() zero bytes; bytes that no segment produces stay 0. False only when the
// header cannot be read. Segments that start or run past the end of `frame` stop there.
bool decodeRleFrame(std::span<const std::uint8_t> frame, const FrameLayout& layout,
                    std::span<std::uint8_t> out, CodecMessages& messages);

} // namespace gravon
