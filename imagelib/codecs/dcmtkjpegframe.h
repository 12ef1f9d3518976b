// DCT JPEG frames deeper than 8 bits (extended process, 12-bit samples) through DCMTK's JPEG
// codec, which carries the 12-bit decoder that libjpeg lacks.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/framelayout.h"
#include "imagelib/codecs/jpegframeheader.h"

#include <cstdint>
#include <span>

namespace gravon {

// Decodes `stream`, whose frame header is `header`, into `out` (layout.bytes() zero bytes):
// 16-bit words, three components as RGB, converted from YCbCr when the layout says the image
// holds YCbCr. False when the frame is not the layout's (reported on standard error) or DCMTK
// fails (its reason shown in the "JPEG Fatal Error" box, as libjpeg's fatal errors are).
bool decodeWithDcmtk(std::span<const std::uint8_t> stream, const JpegFrameHeader& header,
                     const FrameLayout& layout, std::span<std::uint8_t> out,
                     CodecMessages& messages);

} // namespace gravon
