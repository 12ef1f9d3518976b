/*
 * Turns raw grey pixel words into stored values through a mask, sign and rescale rule, reorders
 * planar RGB samples into triplets and reduces deep colour samples to display bytes.
 * storedWordValue holds the per-word rule, and convertToStoredValues applies it in place to a
 * whole frame. For frames with more pixels than there are 16-bit words it goes through a table of
 * all 65536 results, otherwise word by word. narrowColourSamples clamps the bit depth, masks each
 * little-endian sample and hands it to displayColourSample. The functions keep no shared state.
 */
#include "imagelib/image/pixelmodel.h"

#include <cmath>
#include <memory>
#include <new>

namespace gravon {
namespace {

// One table entry per possible 16-bit word. A frame needs more pixels than this before filling the
// table takes fewer rule evaluations than converting each pixel.
constexpr std::size_t wordCount = 65536;

std::uint16_t highBitMask(std::uint16_t highBit) {
    // A word has 16 bits: a high bit of 15 or more keeps all of them.
    if (highBit >= 15)
        return 0xFFFF;
    // Below high bit 15 the shift is at most 15. For example, high bit 11 gives (1 << 12) - 1 =
    // 0x0FFF.
    return std::uint16_t((1u << (highBit + 1)) - 1);
}

std::uint16_t clampedLow16Bits(double value) {
    double truncated = std::trunc(value);
    // A comparison with NaN is false, so NaN takes this branch along with zero and negative
    // results.
    if (!(truncated > 0))
        return 0; // negative results and NaN (a nonsense slope or intercept)
    if (!std::isfinite(truncated))
        return 0xFFFF;
    // fmod keeps the value modulo 65536, so 66024 becomes 488. Finite values large enough are
    // exact multiples of 65536 and give 0, as 2 × 1e300 does.
    return std::uint16_t(std::fmod(truncated, 65536.0));
}

} // namespace

std::uint16_t storedWordValue(std::uint16_t word, const StoredValueRule& rule) {
    std::uint16_t masked = word & highBitMask(rule.highBit);
    // Masking comes first, so a high bit below 15 has already cleared the sign bit. 0xFFFF under
    // high bit 11 reads as 4095, not -1.
    double value = rule.pixelRepresentation == 1 ? double(std::int16_t(masked)) : double(masked);
    // The + 1024 offsets the rescaled value. With slope 1 and intercept -1024 a word comes back
    // unchanged (1234 stays 1234), and signed -1000 with intercept 0 gives 24.
    return clampedLow16Bits(value * rule.rescaleSlope + rule.rescaleIntercept + 1024.0);
}

void convertToStoredValues(unsigned char* pixels, std::size_t pixelCount,
                           const StoredValueRule& rule) {
    // Frames of 8 bits or fewer get no mask and no rescale. Only signed bytes with the top bit
    // set, the negative ones, are set to 0; unsigned bytes stay as they are.
    if (rule.bitsAllocated <= 8) {
        if (rule.pixelRepresentation != 1)
            return;
        for (std::size_t i = 0; i < pixelCount; ++i)
            if (pixels[i] & 0x80)
                pixels[i] = 0;
        return;
    }
    // The rule depends on the word alone: a frame with more pixels than there are words is
    // converted through a table of every word's stored value.
    std::unique_ptr<std::uint16_t[]> table;
    // Nothrow new yields null when the allocation fails. The table then stays empty and every
    // pixel goes through storedWordValue directly, with the same results.
    if (pixelCount > wordCount)
        table.reset(new (std::nothrow) std::uint16_t[wordCount]);
    if (table)
        for (std::size_t word = 0; word < wordCount; ++word)
            table[word] = storedWordValue(std::uint16_t(word), rule);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        // Word i sits at bytes 2i (low) and 2i + 1 (high), and the result overwrites it, so pixels
        // must hold 2 × pixelCount bytes.
        unsigned char* at = pixels + 2 * i;
        std::uint16_t word = std::uint16_t(at[0] | (at[1] << 8));
        std::uint16_t stored = table ? table[word] : storedWordValue(word, rule);
        at[0] = std::uint8_t(stored & 0xFF);
        at[1] = std::uint8_t(stored >> 8);
    }
}

void interleavePlanarRgb(const unsigned char* planar, unsigned char* interleaved,
                         std::size_t pixelCount, std::size_t sampleBytes) {
    for (std::size_t plane = 0; plane < 3; ++plane) {
        // Plane p starts p × pixelCount × sampleBytes bytes in, and its sample j lands in slot 3j
        // + p. With four one-byte pixels, green of pixel 2 moves from byte 6 to byte 7. The output
        // must hold 3 × pixelCount × sampleBytes bytes.
        const unsigned char* source = planar + plane * pixelCount * sampleBytes;
        for (std::size_t j = 0; j < pixelCount; ++j)
            for (std::size_t b = 0; b < sampleBytes; ++b)
                interleaved[(3 * j + plane) * sampleBytes + b] = source[j * sampleBytes + b];
    }
}

std::uint8_t displayColourSample(std::uint16_t sample, int bitsStored) {
    // Depths of 8 and up drop the low bits, so a 12-bit 0x0ABC shows as 0xAB.
    if (bitsStored >= 8)
        return std::uint8_t(sample >> (bitsStored - 8));
    // Shallower depths scale the largest value to 255: a 4-bit 15 gives 255, and 7 gives trunc(7 ×
    // 255 / 15) = 119. bitsStored must be at least 1 here.
    return std::uint8_t(double(sample) * 255.0 / double((1u << bitsStored) - 1));
}

void narrowColourSamples(const unsigned char* words, unsigned char* bytes, std::size_t sampleCount,
                         int bitsStored) {
    // Clamping to 1..16 keeps the mask shift and the divisor in displayColourSample in range.
    bitsStored = bitsStored < 1 ? 1 : bitsStored > 16 ? 16 : bitsStored;
    const auto mask = std::uint16_t((1u << bitsStored) - 1);
    for (std::size_t i = 0; i < sampleCount; ++i) {
        // Little-endian: the low byte comes first.
        const auto sample = std::uint16_t(words[2 * i] | (words[2 * i + 1] << 8));
        bytes[i] = displayColourSample(sample & mask, bitsStored);
    }
}

} // namespace gravon
