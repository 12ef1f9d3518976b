/*
 * Decodes GIF LZW codes into pixels. A CodeReader takes codes of the current width from the bytes,
 * least significant bit first. decodeGifLzw expands each code through prefix and suffix tables
 * onto a stack, which is then written out in reverse. The table and the code width grow with each
 * code after the first code that follows a clear, and both reset on a clear code.
 */
#include "giflzw.h"

#include <algorithm>
#include <array>

namespace gravon {
namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxCodeWidth = 12;

class CodeReader {
public:
    explicit CodeReader(std::span<const std::uint8_t> data) : data_(data) {}

    // The next code of `width` bits; -1 once the data runs out.
    int next(int width) {
        while (bits_ < width) {
            if (position_ == data_.size())
                return -1;
            // Each new byte goes above the bits already held, so codes come out least significant
            // bit first; with codes of at most 12 bits, the accumulator never holds more than 19
            // bits.
            accumulator_ |= std::uint32_t{data_[position_++]} << bits_;
            bits_ += 8;
        }
        // With width 3 and the byte 0xAC, the first code is 4 (low bits 100) and the next is 5
        // (101).
        const int code = static_cast<int>(accumulator_ & ((1u << width) - 1));
        accumulator_ >>= width;
        bits_ -= width;
        return code;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
};

} // namespace

std::size_t decodeGifLzw(int codeSize, std::span<const std::uint8_t> data,
                         std::span<std::uint8_t> pixels) {
    const int clearCode = 1 << codeSize;
    const int endCode = clearCode + 1;
    std::array<std::uint16_t, kTableSize> prefix{};
    std::array<std::uint8_t, kTableSize> suffix{};
    // A string is at most 4096 entries deep, plus one slot for a code not yet in the table.
    std::array<std::uint8_t, kTableSize + 1> stack;
    for (int i = 0; i < clearCode; ++i)
        suffix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);

    CodeReader reader(data);
    int width = codeSize + 1;
    int nextFree = clearCode + 2;
    int previous = -1;
    std::uint8_t firstByte = 0;
    std::size_t written = 0;
    while (written < pixels.size()) {
        const int code = reader.next(width);
        if (code < 0 || code == endCode)
            break;
        if (code == clearCode) {
            width = codeSize + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // After a clear only a root code can follow.
            if (code >= clearCode)
                break;
            firstByte = static_cast<std::uint8_t>(code);
            pixels[written++] = firstByte;
            previous = code;
            continue;
        }
        // A code beyond the next free entry cannot be decoded.
        if (code > nextFree)
            break;
        std::size_t depth = 0;
        int walk = code;
        // A code not yet in the table is the previous string plus its own first byte.
        if (code == nextFree) {
            stack[depth++] = firstByte;
            walk = previous;
        }
        // Walks from the code back to its root, collecting suffixes last byte first.
        while (walk >= clearCode) {
            stack[depth++] = suffix[static_cast<std::size_t>(walk)];
            walk = prefix[static_cast<std::size_t>(walk)];
        }
        // The root is the string's first byte; it is kept for the next entry and for the next-free
        // case.
        firstByte = static_cast<std::uint8_t>(walk);
        stack[depth++] = firstByte;
        // Only as many pixels as fit are written, starting from the front of the string.
        const std::size_t room = std::min(depth, pixels.size() - written);
        for (std::size_t i = 0; i < room; ++i)
            pixels[written++] = stack[depth - 1 - i];
        // Once 4096 entries exist, the table stops growing until a clear and codes stay 12 bits
        // wide.
        if (nextFree < kTableSize) {
            // The new entry is the previous string followed by this string's first byte.
            prefix[static_cast<std::size_t>(nextFree)] = static_cast<std::uint16_t>(previous);
            suffix[static_cast<std::size_t>(nextFree)] = firstByte;
            ++nextFree;
            // The width grows when the next entry needs another bit: with codeSize 2 it starts at
            // 3 and becomes 4 once nextFree reaches 8.
            if (nextFree >= (1 << width) && width < kMaxCodeWidth)
                ++width;
        }
        previous = code;
    }
    return written;
}

} // namespace gravon
