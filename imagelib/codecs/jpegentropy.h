// Entropy-coded data of a JPEG scan: a bit reader that undoes byte stuffing and stops at the
// next marker, and Huffman tables of the lossless process (difference categories 0 to 16).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace gravon {

class JpegBitReader {
public:
    explicit JpegBitReader(std::span<const std::uint8_t> data)
        : p_(data.data()), end_(data.data() + data.size()) {}

    // At least 32 bits are readable after this; past the data or at a marker they are zeros.
    void ensure32() {
        if (bits_ < 32)
            fill();
    }
    unsigned peek(int n) const { return unsigned(acc_ >> (64 - n)); }
    void consume(int n) {
        acc_ <<= n;
        bits_ -= n;
    }
    unsigned take(int n) {
        const unsigned value = peek(n);
        consume(n);
        return value;
    }

    // Drops the buffered bits and moves past the next marker, skipping anything before it;
    // returns the marker's second byte, 0 when the data ends first.
    std::uint8_t nextMarker();

private:
    void fill();

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t acc_ = 0; // valid bits at the top
    int bits_ = 0;
    bool atMarker_ = false;
};

class LosslessHuffmanTable {
public:
    // Builds the table from a DHT's 16 code counts and its values; false when the counts
    // describe impossible codes.
    bool define(const std::uint8_t (&counts)[17], std::span<const std::uint8_t> values);
    bool defined() const { return defined_; }

    // The decoded difference category, or -1 for a code the table does not hold.
    int decode(JpegBitReader& bits) const {
        const Entry entry = fast_[bits.peek(fastBits)];
        if (entry.length) {
            bits.consume(entry.length);
            return entry.value;
        }
        return decodeLong(bits);
    }

private:
    static constexpr int fastBits = 9;
    struct Entry {
        std::uint8_t length = 0; // 0: the code is longer than fastBits
        std::uint8_t value = 0;
    };
    int decodeLong(JpegBitReader& bits) const;

    bool defined_ = false;
    std::array<Entry, 1u << fastBits> fast_{};
    std::int32_t maxCode_[18] = {};
    std::int32_t valueOffset_[18] = {};
    std::uint8_t values_[256] = {};
};

} // namespace gravon
