/*
 * Decodes a deep DCT JPEG frame with DCMTK into the raw image's 16-bit little-endian layout. It
 * refuses frames whose header disagrees with the layout and picks the 12-bit or 16-bit decoder
 * from the sample precision. It then decodes into a host-order word buffer and writes each word
 * low byte first into the output.
 */
#include "imagelib/codecs/dcmtkjpegframe.h"

#include "imagelib/codecs/jpegframedefects.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/dcmjpeg/djdijg16.h>

#include <cstring>
#include <memory>
#include <vector>

namespace gravon {

bool decodeWithDcmtk(std::span<const std::uint8_t> stream, const JpegFrameHeader& header,
                     const FrameLayout& layout, std::span<std::uint8_t> out,
                     CodecMessages& messages) {
    // The 32-bit limits matter because decode takes Uint32 sizes, which would truncate larger
    // buffers. Requiring 2 bytes per sample makes words.size() * 2 equal layout.bytes().
    if (header.width != layout.width || header.height != layout.height ||
        header.components != layout.samples || layout.bytesPerSample != 2 ||
        out.size() < layout.bytes() || stream.size() > 0xFFFFFFFFu ||
        layout.bytes() > 0xFFFFFFFFu) {
        messages.error(frameDoesNotMatchImage);
        return false;
    }
    const DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_never,
                                      EPC_colorByPixel);
    // DCMTK takes the colour model from the photometric interpretation, not from the stream.
    const bool ybr = header.components == 3 && layout.ycbcr;
    std::unique_ptr<DJDecoder> decoder;
    if (header.precision <= 12)
        decoder = std::make_unique<DJDecompressIJG12Bit>(parameters, ybr);
    else
        decoder = std::make_unique<DJDecompressIJG16Bit>(parameters, ybr);
    // An init failure skips decode and is shown in the same box as a decode failure.
    OFCondition status = decoder->init();
    // DCMTK reads the buffer it is given but does not declare it const.
    std::vector<Uint8> input(stream.begin(), stream.end());
    // The decoder writes host-order words; the raw image holds little-endian ones.
    std::vector<Uint16> words(layout.pixels() * std::size_t(layout.samples));
    if (status.good())
        status = decoder->decode(input.data(), Uint32(input.size()),
                                 reinterpret_cast<Uint8*>(words.data()),
                                 Uint32(words.size() * sizeof(Uint16)), OFFalse);
    if (status.bad()) {
        messages.messageBox(status.text(), jpegFatalErrorTitle, true);
        return false;
    }
    // Each host word goes out low byte first, so 0x0ABC becomes 0xBC then 0x0A.
    for (std::size_t i = 0; i < words.size(); ++i) {
        out[2 * i] = std::uint8_t(words[i]);
        out[2 * i + 1] = std::uint8_t(words[i] >> 8);
    }
    return true;
}

} // namespace gravon
