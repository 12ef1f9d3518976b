// Which decoder reads a JPEG frame: our lossless decoder for the lossless transfer syntaxes
// and for any stream with a lossless (SOF3) frame header, DCMTK for DCT frames deeper than
// 8 bits, libjpeg for the rest.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/framelayout.h"

#include <cstdint>
#include <span>

namespace gravon {

enum class JpegDecoder { Lossless, Libjpeg, Dcmtk };

// The lossless syntaxes: process 14 ("1.2.840.10008.1.2.4.57") and its first-order
// prediction form ("1.2.840.10008.1.2.4.70").
bool isLosslessJpegSyntax(const char* transferSyntax);

JpegDecoder chooseJpegDecoder(std::span<const std::uint8_t> stream, const char* transferSyntax);

// Decodes with the chosen decoder into `out` (layout.bytes() zero bytes); false on failure.
bool decodeJpegFrame(std::span<const std::uint8_t> stream, const char* transferSyntax,
                     const FrameLayout& layout, std::span<std::uint8_t> out,
                     CodecMessages& messages);

} // namespace gravon
