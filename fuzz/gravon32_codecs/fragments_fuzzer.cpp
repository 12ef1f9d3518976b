// Arbitrary fragment lists, frame offsets and Pixel Data bounds: whatever the data-set library
// reports, the ranges read of a frame lie inside the file and the Pixel Data element, in file
// order, none overlapping another.
#include "fuzzinput.h"
#include "imagelib/codecs/encodedframereader.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = gravon::fuzz::fragmentListInput({data, size});
    if (!input)
        return 0;
    const gravon::EncodedFrame source{"", 0, input->offset, input->fragments, input->pixelData};
    const std::vector<gravon::ByteRange> ranges = gravon::frameByteRanges(source, input->fileSize);
    const std::uint64_t end = std::min<std::uint64_t>(input->pixelData.end, input->fileSize);
    std::uint64_t next = input->pixelData.begin;
    for (const gravon::ByteRange& range : ranges) {
        if (range.begin < next || range.end < range.begin || range.end > end)
            __builtin_trap();
        next = range.end;
    }
    return 0;
}
