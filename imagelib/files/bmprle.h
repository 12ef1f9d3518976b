// Run-length coded BMP pixels (RLE8 and RLE4), expanded on reading: the rest of the library
// handles uncompressed rows only, and palette BMPs from other writers are often coded so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gravon {

constexpr std::uint32_t kBmpRle8 = 1;
constexpr std::uint32_t kBmpRle4 = 2;

// Expands `coded` into zero-filled bottom-up rows of `stride` bytes, `bitCount` 8 (RLE8) or 4
// (RLE4). Runs and deltas that leave the picture are cut at its edge; false when the data ends
// before its end-of-bitmap code.
bool expandBmpRle(std::span<const std::uint8_t> coded, int bitCount, int width, int height,
                  std::size_t stride, std::uint8_t* rows);

} // namespace gravon
