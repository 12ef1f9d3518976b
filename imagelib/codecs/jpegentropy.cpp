#include "imagelib/codecs/jpegentropy.h"

#include <algorithm>

namespace gravon {

void JpegBitReader::fill() {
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
        valueOffset_[length] = index - code;
        for (int i = 0; i < counts[length]; ++i, ++index, ++code) {
            // No code may be all ones, and every code must fit its length.
            if (code >= (std::int32_t(1) << length) - 1 || index >= 256)
                return false;
            if (length <= fastBits) {
                const int shift = fastBits - length;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    fast_[(code << shift) | fill] = Entry{std::uint8_t(length), values_[index]};
            }
        }
        maxCode_[length] = counts[length] ? code - 1 : -1;
        code <<= 1;
    }
    maxCode_[17] = 0x7FFFFFFF;
    defined_ = true;
    return true;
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
