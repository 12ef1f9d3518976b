// The stored-value model of grey frames (what windowing works on), the rearrangement of planar
// RGB frames into the interleaved raw image layout, and the narrowing of deep colour samples.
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

// Planes R..., G..., B... of `pixelCount` pixels each into triplets R, G, B, each sample
// `sampleBytes` (1 or 2) bytes long.
void interleavePlanarRgb(const unsigned char* planar, unsigned char* interleaved,
                         std::size_t pixelCount, std::size_t sampleBytes = 1);

// A colour sample of `bitsStored` bits (1 to 16) shown with 8 bits: deeper samples keep their
// top 8 bits, shallower ones are stretched over 0 to 255, as DCMTK renders colour images.
std::uint8_t displayColourSample(std::uint16_t sample, int bitsStored);

// `sampleCount` little-endian 16-bit colour samples, masked to the low `bitsStored` bits, into
// one display byte each.
void narrowColourSamples(const unsigned char* words, unsigned char* bytes, std::size_t sampleCount,
                         int bitsStored);

} // namespace gravon
