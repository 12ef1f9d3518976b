// Where one encapsulated frame lies in its DICOM file, as the data-set library reported it when
// the file was loaded: the frame's offset, the fragments that hold it, and the Pixel Data
// element whose bytes bound every read.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace gravon {

// File bytes [begin, end).
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
};

struct FrameFragment {
    std::uint32_t offset; // file offset of the fragment's first byte
    std::uint32_t length;
};

struct EncodedFrame {
    const char* fileName;
    int frame;
    // The frame's first compressed byte; 0 when the library found no data for the frame.
    std::uint32_t offset;
    // The frame's fragments in file order, the first one at `offset`; empty when the length of
    // the frame is not known, and it then runs to the end of the Pixel Data.
    std::span<const FrameFragment> fragments;
    // The Pixel Data element in the file, header included (the whole file when not known).
    ByteRange pixelData;
};

} // namespace gravon
