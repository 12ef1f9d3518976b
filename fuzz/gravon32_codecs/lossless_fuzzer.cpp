// Arbitrary bytes decoded as a lossless JPEG stream into the layout its frame header claims.
#include "fuzzinput.h"
#include "imagelib/codecs/losslessjpeg.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    const gravon::FrameLayout layout = gravon::fuzz::jpegLayout(stream);
    std::vector<std::uint8_t> out(layout.bytes());
    gravon::SilentMessages messages;
    gravon::decodeLosslessJpeg(stream, layout, out, messages);
    return 0;
}
