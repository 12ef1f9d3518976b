/*
 * Implements the scan bit reader and the lossless Huffman tables. The reader keeps up to 64 bits
 * left-aligned in acc_, with every bit below the valid ones zero so new bytes can be ORed in; fill
 * tops it up and nextMarker resynchronises. define builds a table; difference then looks codes up
 * in a 10-bit fast table and falls back to decodeLong.
 */
#include "imagelib/codecs/jpegentropy.h"

#include <algorithm>
#include <cstring>

namespace gravon {

void JpegBitReader::fill() {
    // Whole words while no 0xFF (stuffing or marker) is among the next eight bytes.
    if (!atMarker_ && end_ - p_ >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p_, sizeof word);
        const std::uint64_t inverted = ~word;
        // A byte of word is 0xFF exactly when that byte of inverted is zero, and this zero-byte
        // test sets a high bit whenever some byte is zero.
        const bool hasFF =
            ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0;
        if (!hasFF) {
            // With bits_ = 20, 5 whole bytes fit (valid = 60). The mask drops the part of a sixth
            // byte the shift let in, which would otherwise be read twice since p_ moves only 5.
            const int bytes = (64 - bits_) >> 3;
            const int valid = bits_ + 8 * bytes;
            std::uint64_t incoming = __builtin_bswap64(word) >> bits_;
            if (valid < 64)
                incoming &= ~0ull << (64 - valid);
            acc_ |= incoming;
            bits_ = valid;
            p_ += bytes;
            return;
        }
    }
    while (bits_ <= 56) {
        std::uint8_t byte = 0;
        if (!atMarker_ && p_ < end_) {
            byte = *p_;
            if (byte != 0xFF) {
                ++p_;
            } else if (p_ + 1 < end_ && p_[1] == 0x00) {
                p_ += 2;
            } else {
                atMarker_ = true;
                byte = 0;
            }
        }
        acc_ |= std::uint64_t(byte) << (56 - bits_);
        bits_ += 8;
    }
}

std::uint8_t JpegBitReader::nextMarker() {
    acc_ = 0;
    bits_ = 0;
    atMarker_ = false;
    while (p_ + 1 < end_) {
        // 0xFF 0x00 is stuffed data and 0xFF 0xFF is fill, so both are skipped.
        if (p_[0] == 0xFF && p_[1] != 0x00 && p_[1] != 0xFF) {
            const std::uint8_t marker = p_[1];
            p_ += 2;
            return marker;
        }
        ++p_;
    }
    p_ = end_;
    return 0;
}

bool LosslessHuffmanTable::define(const std::uint8_t (&counts)[17],
                                  std::span<const std::uint8_t> values) {
    defined_ = false;
    fast_.fill(Entry{});
    std::fill(std::begin(values_), std::end(values_), 0);
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 256), values_);
    std::int32_t code = 0;
    std::int32_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        // code + valueOffset_ gives the value's index. For example, three 2-bit codes 00, 01, 10
        // take indices 0 to 2; a fourth would be 11, rejected as all ones.
        valueOffset_[length] = index - code;
        for (int i = 0; i < counts[length]; ++i, ++index, ++code) {
            // No code may be all ones, and every code must fit its length.
            if (code >= (std::int32_t(1) << length) - 1 || index >= 256)
                return false;
            if (length <= fastBits)
                addFastCode(code, length, values_[index]);
        }
        maxCode_[length] = counts[length] ? code - 1 : -1;
        code <<= 1;
    }
    maxCode_[17] = 0x7FFFFFFF;
    defined_ = true;
    return true;
}

void LosslessHuffmanTable::addFastCode(std::int32_t code, int length, std::uint8_t category) {
    const int shift = fastBits - length;
    const int extra = category >= 1 && category <= 15 ? category : 0;
    for (int fill = 0; fill < (1 << shift); ++fill) {
        Entry& entry = fast_[std::size_t((code << shift) | fill)];
        entry.length = std::uint8_t(length);
        entry.category = category;
        entry.complete = false;
        if (category == 0 || category == 16) {
            entry.complete = true;
            entry.difference = category == 0 ? 0 : 32768;
        } else if (extra && length + extra <= fastBits) {
            // Example: code 01 with category 3 fills slots 01xxxxxxxx, and the three bits after
            // the code form raw; raw 5 gives 5, raw 2 gives 2 - 8 + 1 = -5.
            const unsigned raw = unsigned(fill) >> (shift - extra);
            entry.complete = true;
            entry.length = std::uint8_t(length + extra);
            entry.difference = extendBits(raw, extra);
        }
    }
}

int LosslessHuffmanTable::decodeLong(JpegBitReader& bits) const {
    const std::int32_t code16 = std::int32_t(bits.peek(16));
    for (int length = fastBits + 1; length <= 16; ++length) {
        const std::int32_t code = code16 >> (16 - length);
        if (code <= maxCode_[length]) {
            bits.consume(length);
            return values_[(code + valueOffset_[length]) & 0xFF];
        }
    }
    bits.consume(16);
    return -1;
}

} // namespace gravon
