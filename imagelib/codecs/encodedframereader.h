// Reads one encapsulated frame's compressed bytes from a DICOM file, straight at the frame's
// offset: the fragment there, joined with the fragments that follow it up to the next frame
// when the frame is spread over several.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gravon {

// `frameOffsets` holds the file offset of every frame's first compressed byte. Nothing when the
// file cannot be opened; an empty stream when the offset lies in the preamble or beyond the file.
// When no item header precedes the offset, the bytes from the offset to the end of the file are the
// stream.
std::optional<std::vector<std::uint8_t>>
readEncodedFrame(const char* path, std::span<const std::uint32_t> frameOffsets, int frame);

} // namespace gravon
