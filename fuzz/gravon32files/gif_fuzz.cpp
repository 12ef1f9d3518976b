// The GIF codec on arbitrary bytes. Even inputs: the reader on a whole file (LZW codes past the
// table, truncated blocks, huge descriptors). Odd inputs: pixels through the LZW encoder and
// back through the decoder, which must give them back exactly.
#include "imagelib/files/giflzw.h"
#include "imagelib/files/gifreader.h"
#include "platform/globalmem.h"

#include <cstdlib>
#include <vector>

namespace {

// Pictures up to this size are decoded; larger descriptors are refused before any allocation.
constexpr std::size_t kMaxFuzzPixels = std::size_t{1} << 22;

void roundTrip(const std::uint8_t* data, std::size_t size) {
    const int codeSize = 2 + data[0] % 7; // 2 to 8
    std::vector<std::uint8_t> pixels(data + 1, data + size);
    for (std::uint8_t& pixel : pixels)
        pixel = static_cast<std::uint8_t>(pixel & ((1u << codeSize) - 1));
    std::vector<std::uint8_t> coded;
    gravon::encodeGifLzw(codeSize, pixels, coded);
    // Rejoin the sub-blocks, checking each length on the way.
    std::vector<std::uint8_t> joined;
    std::size_t at = 0;
    while (at < coded.size() && coded[at] != 0) {
        const std::size_t length = coded[at++];
        if (length > 254 || at + length > coded.size())
            std::abort();
        joined.insert(joined.end(), coded.begin() + static_cast<long>(at),
                      coded.begin() + static_cast<long>(at + length));
        at += length;
    }
    if (at + 1 != coded.size())
        std::abort();
    std::vector<std::uint8_t> decoded(pixels.size());
    if (gravon::decodeGifLzw(codeSize, joined, decoded) != pixels.size() || decoded != pixels)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && data[size - 1] % 2 == 1) {
        roundTrip(data, size - 1 > 0 ? size - 1 : 1);
        return 0;
    }
    platform::globalFree(gravon::readGifImage({data, data + size}, kMaxFuzzPixels));
    return 0;
}
