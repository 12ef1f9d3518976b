// The LZW coding of GIF image data: variable-width codes packed least significant bit first,
// clear and end codes after the root codes, tables of 4096 entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gravon {

constexpr int kMaxLzwCodeSize = 11;

// Decodes the joined data sub-blocks into `pixels`, front to back; returns how many pixels were
// decoded. The end code, the end of the data, a code past the table or a full `pixels` stop it.
std::size_t decodeGifLzw(int codeSize, std::span<const std::uint8_t> data,
                         std::span<std::uint8_t> pixels);

// Appends the coded `pixels` as data sub-blocks of at most 254 bytes, each after its length,
// and the zero-length block that ends them. `codeSize` is 2 to 8.
void encodeGifLzw(int codeSize, std::span<const std::uint8_t> pixels,
                  std::vector<std::uint8_t>& out);

} // namespace gravon
