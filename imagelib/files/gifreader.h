// The GIF reader on a file's bytes, with a ceiling on the picture's size so that a few header
// bytes cannot demand more memory than the caller grants (fuzzing grants little).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gravon {

// The first image as kvReadGif reads it; null also for more than `maxPixels` pixels.
void* readGifImage(std::vector<std::uint8_t> bytes, std::size_t maxPixels);

} // namespace gravon
