// Reproducible pseudo-random noise for the generated images: the same position always gives the
// same value, so that two runs write identical files.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace korva::samplestudy {

// The SplitMix64 finaliser: every input bit reaches every output bit.
inline std::uint64_t mixBits(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A value in [-1, 1] that depends only on the three coordinates and the seed.
inline double noiseAt(std::uint32_t seed, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint64_t h = mixBits(seed);
    for (std::uint64_t part : {std::uint64_t{a}, std::uint64_t{b}, std::uint64_t{c}})
        h = mixBits(h ^ part);
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

} // namespace korva::samplestudy
