// Where each encapsulated frame of an image lies in its file, as the data-set library found it
// when the file was loaded, so that a frame is later read without parsing the file again.
#pragma once

#include "imagelib/codecs/encodedframesource.h"

#include <cstdint>
#include <vector>

namespace gravon {

struct EncodedFrameTable {
    std::vector<std::vector<FrameFragment>> fragments; // per frame, in file order
    ByteRange pixelData;                               // the Pixel Data element

    EncodedFrame frame(const char* fileName, int frame, std::uint32_t offset) const {
        return EncodedFrame{fileName, frame, offset, fragments[std::size_t(frame)], pixelData};
    }
};

} // namespace gravon
