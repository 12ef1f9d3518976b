// The stored-value model of grey frames (what windowing works on) and the rearrangement of
// planar RGB frames into the interleaved raw image layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gravon {

struct StoredValueRule {
    std::uint16_t bitsAllocated = 8;
    std::uint16_t highBit = 0;
    std::int16_t pixelRepresentation = 0;
    double rescaleSlope = 1.0;
    double rescaleIntercept = -1024.0;
};

// One 16-bit word of a frame deeper than 8 bits: masked to the high bit, read signed or
// unsigned, rescaled, raised by 1024, clamped at 0, kept in 16 bits.
std::uint16_t storedWordValue(std::uint16_t word, const StoredValueRule& rule);

// Converts a grey frame of `pixelCount` pixels in place: bytes for 8 bits allocated (negative
// signed bytes become 0), little-endian words for deeper frames. `pixels` holds at least
// pixelCount bytes (8 bits) or 2 x pixelCount bytes.
void convertToStoredValues(unsigned char* pixels, std::size_t pixelCount,
                           const StoredValueRule& rule);

// Planes R..., G..., B... of `pixelCount` pixels each into triplets R, G, B.
void interleavePlanarRgb(const unsigned char* planar, unsigned char* interleaved,
                         std::size_t pixelCount);

} // namespace gravon
