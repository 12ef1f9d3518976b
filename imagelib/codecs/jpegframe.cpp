/*
 * Routes a JPEG frame to one of three decoders. The transfer syntax is checked first, then the
 * first frame header that findJpegFrameHeader finds. decodeJpegFrame runs whichever decoder
 * chooseJpegDecoder names and passes the stream, layout, output span and message sink through
 * unchanged.
 */
#include "imagelib/codecs/jpegframe.h"

#include "imagelib/codecs/dcmtkjpegframe.h"
#include "imagelib/codecs/jpegframeheader.h"
#include "imagelib/codecs/libjpegframe.h"
#include "imagelib/codecs/losslessjpeg.h"

#include <cstring>

namespace gravon {

bool isLosslessJpegSyntax(const char* transferSyntax) {
    return std::strcmp(transferSyntax, "1.2.840.10008.1.2.4.70") == 0 ||
           std::strcmp(transferSyntax, "1.2.840.10008.1.2.4.57") == 0;
}

JpegDecoder chooseJpegDecoder(std::span<const std::uint8_t> stream, const char* transferSyntax) {
    if (isLosslessJpegSyntax(transferSyntax))
        return JpegDecoder::Lossless;
    // With no header (no SOI at the start, or a stream that ends before a complete frame header),
    // both checks below fail and libjpeg gets the stream.
    const std::optional<JpegFrameHeader> header = findJpegFrameHeader(stream);
    if (header && header->lossless())
        return JpegDecoder::Lossless;
    if (header && header->precision > 8)
        return JpegDecoder::Dcmtk;
    return JpegDecoder::Libjpeg;
}

bool decodeJpegFrame(std::span<const std::uint8_t> stream, const char* transferSyntax,
                     const FrameLayout& layout, std::span<std::uint8_t> out,
                     CodecMessages& messages) {
    switch (chooseJpegDecoder(stream, transferSyntax)) {
    case JpegDecoder::Lossless:
        return decodeLosslessJpeg(stream, layout, out, messages);
    case JpegDecoder::Dcmtk:
        // Dcmtk is chosen only when a header was found, so this second search also finds one and
        // the dereference holds. The stream is walked a second time here.
        return decodeWithDcmtk(stream, *findJpegFrameHeader(stream), layout, out, messages);
    case JpegDecoder::Libjpeg:
        break;
    }
    return decodeWithLibjpeg(stream, layout, out, messages);
}

} // namespace gravon
