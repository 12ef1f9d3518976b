// Arbitrary bytes decoded as an RLE frame into a layout chosen by the first bytes.
#include "fuzzinput.h"
#include "imagelib/codecs/rledecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < gravon::fuzz::rleLayoutBytes)
        return 0;
    const std::span<const std::uint8_t> input(data, size);
    const gravon::FrameLayout layout =
        gravon::fuzz::rleLayout(input.first<gravon::fuzz::rleLayoutBytes>());
    std::vector<std::uint8_t> out(layout.bytes());
    gravon::SilentMessages messages;
    gravon::decodeRleFrame(input.subspan(gravon::fuzz::rleLayoutBytes), layout, out, messages);
    return 0;
}
