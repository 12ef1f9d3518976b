// Our decoder of the lossless JPEG process (ITU-T T.81 Annex H, Huffman coding): predictors 0
// to 7, point transform, precision 2 to 16, one or three interleaved components, restart
// intervals of whole rows. SOF0 and SOF1 frame headers are decoded with the lossless process too.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/framelayout.h"

#include <cstdint>
#include <span>

namespace gravon {

// Decodes `stream` (from SOI) into `out`, which holds layout.bytes() zero bytes. The stream's
// frame must have the layout's width, height and samples, and its precision must fit the
// layout's bytes per sample. Every text goes to `messages`; false after a fatal one, and then
// `out` holds a partial image to be thrown away.
bool decodeLosslessJpeg(std::span<const std::uint8_t> stream, const FrameLayout& layout,
                        std::span<std::uint8_t> out, CodecMessages& messages);

} // namespace gravon
