// Reads one encapsulated frame's compressed bytes from a DICOM file: straight at the frame's
// offset when it lies in one fragment, else the fragments the data-set library listed for it,
// joined. Hostile lists cannot make it read outside the file or the Pixel Data element, nor
// read a byte twice.
#pragma once

#include "imagelib/codecs/encodedframesource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace gravon {

// The file ranges that make up the frame's stream, in file order, none overlapping another and
// all inside the file (`fileSize` bytes) and the Pixel Data element. None when the offset lies
// outside them (a frame without data). A list stops at the first fragment that goes back in
// the file or begins outside the bounds; fragments running past them are cut short.
std::vector<ByteRange> frameByteRanges(const EncodedFrame& source, std::uint64_t fileSize);

// Nothing when the file cannot be opened; an empty stream for a frame without data.
std::optional<std::vector<std::uint8_t>> readEncodedFrame(const EncodedFrame& source);

} // namespace gravon
