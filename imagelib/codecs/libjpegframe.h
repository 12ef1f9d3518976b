// 8-bit DCT JPEG frames through libjpeg: one decompression with default parameters, so that
// three-component YCbCr data comes out as RGB.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/framelayout.h"

#include <cstdint>
#include <span>

namespace gravon {

// Decodes `stream` into `out` (layout.bytes() zero bytes). A fatal libjpeg error is shown in a
// "JPEG Fatal Error" box and ends the decode; so does a frame that is not the layout's size.
// False then, and `out` is to be thrown away.
bool decodeWithLibjpeg(std::span<const std::uint8_t> stream, const FrameLayout& layout,
                       std::span<std::uint8_t> out, CodecMessages& messages);

} // namespace gravon
