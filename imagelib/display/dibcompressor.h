// The image library's own use of the compressor that kvOpenCompressor chose: display bitmaps
// are passed through it while bitmap compression is on. Not part of the library's interface.
#pragma once

#include <cstdint>

namespace gravon {

// The chosen compressor's handler code; 0 while none is chosen.
std::uint32_t chosenCompressorHandler();

// The compressed form of `dib` as a new block owned by the caller, or null when the bitmap is
// to stay uncompressed: no compressor or full frames chosen, or a failure (then reported).
void* compressDib(void* dib);

} // namespace gravon
