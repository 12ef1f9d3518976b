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

    // Decodes one difference (Huffman code and its extra bits, T.81 H.1.2.2). False for a
    // code the table does not hold or a category above 16; the difference is then 0.
    bool difference(JpegBitReader& bits, int& value) const {
        bits.ensure32();
        const Entry entry = fast_[bits.peek(fastBits)];
        if (entry.complete) {
            bits.consume(entry.length);
            value = entry.difference;
            return true;
        }
        int category;
        if (entry.length) {
            bits.consume(entry.length);
            category = entry.category;
        } else {
            category = decodeLong(bits);
        }
        return extend(bits, category, value);
    }

private:
    static constexpr int fastBits = 10;
    // A code of up to fastBits bits; `complete` when its extra bits fit in the look-ahead too.
    struct Entry {
        std::uint8_t length = 0; // bits to consume; 0: the code is longer than fastBits
        std::uint8_t category = 0;
        bool complete = false;
        std::int32_t difference = 0;
    };
    static int extendBits(unsigned raw, int category) {
        return raw < (1u << (category - 1)) ? int(raw) - (1 << category) + 1 : int(raw);
    }
    static bool extend(JpegBitReader& bits, int category, int& value) {
        if (category < 0 || category > 16) {
            value = 0;
            return false;
        }
        value = category == 0    ? 0
                : category == 16 ? 32768
                                 : extendBits(bits.take(category), category);
        return true;
    }
    void addFastCode(std::int32_t code, int length, std::uint8_t category);
    int decodeLong(JpegBitReader& bits) const;

    bool defined_ = false;
    std::array<Entry, 1u << fastBits> fast_{};
    std::int32_t maxCode_[18] = {};
    std::int32_t valueOffset_[18] = {};
    std::uint8_t values_[256] = {};
};

} // namespace gravon
