// PackBits coding of one picture row, as PICT pixel rows carry it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gravon {

// Appends the coded row: runs of 3 to 128 equal bytes as (1 - n, value), everything else in
// literal packets of at most 128 bytes as (n - 1, bytes...).
void packBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);

} // namespace gravon
