// A small lossless JPEG encoder for the tests: T.81 Annex H with one fixed Huffman table,
// any predictor, point transform and restart interval, so that streams DCMTK cannot write
// (restart intervals) and deliberately broken ones can be made.
#pragma once

#include <cstdint>
#include <vector>

namespace gravon::test {

struct LosslessOptions {
    int width = 16;
    int height = 12;
    int components = 1;
    int precision = 8;
    int predictor = 1;
    int pointTransform = 0;
    int restartRows = 0; // 0: no restart interval
};

// `samples` holds width x height x components values, interleaved.
std::vector<std::uint8_t> encodeLossless(const std::vector<int>& samples,
                                         const LosslessOptions& options);

// Deterministic test samples within the precision.
std::vector<int> losslessSamples(const LosslessOptions& options);

} // namespace gravon::test
