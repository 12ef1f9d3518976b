// Test view of a PackedDib or raw image block: header fields, colour table and pixels addressed
// top-down, copied out of the global memory block so that tests compare plain values.
#pragma once

#include "platform/gdi.h"
#include "platform/globalmem.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace gravon::test {

inline std::vector<std::uint8_t> blockBytes(void* handle) {
    std::vector<std::uint8_t> bytes;
    auto* data = static_cast<std::uint8_t*>(platform::globalLock(handle));
    if (!data)
        return bytes;
    bytes.assign(data, data + platform::globalSize(handle));
    platform::globalUnlock(handle);
    return bytes;
}

inline std::vector<std::uint16_t> blockWords(void* handle) {
    std::vector<std::uint8_t> bytes = blockBytes(handle);
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return words;
}

class PackedDibView {
public:
    explicit PackedDibView(void* dib) : bytes_(blockBytes(dib)) {
        if (bytes_.size() >= sizeof header_)
            std::memcpy(&header_, bytes_.data(), sizeof header_);
    }
    bool valid() const { return bytes_.size() >= sizeof header_ && header_.biSize == 40; }
    int width() const { return header_.biWidth; }
    int height() const { return header_.biHeight; }
    int bitCount() const { return header_.biBitCount; }
    unsigned colorsUsed() const { return header_.biClrUsed; }
    platform::RGBQUAD color(unsigned index) const {
        platform::RGBQUAD quad{};
        if (40 + 4 * std::size_t(index) + 4 <= bytes_.size())
            std::memcpy(&quad, bytes_.data() + 40 + 4 * index, 4);
        return quad;
    }
    // Index of an 8-bit bitmap at (x, y), y counted from the top.
    std::uint8_t index(int x, int y) const { return bytes_.at(pixelOffset(x, y)); }
    // Blue, green, red of a 24-bit bitmap at (x, y).
    platform::RGBTRIPLE rgb(int x, int y) const {
        platform::RGBTRIPLE triple{};
        std::size_t offset = pixelOffset(x, y);
        if (offset + 3 <= bytes_.size())
            std::memcpy(&triple, bytes_.data() + offset, 3);
        return triple;
    }

private:
    std::size_t pixelOffset(int x, int y) const {
        std::size_t stride = (std::size_t(width()) * bitCount() / 8 + 3) & ~std::size_t(3);
        std::size_t bits = 40 + 4 * std::size_t(colorsUsed());
        return bits + stride * std::size_t(height() - 1 - y) + std::size_t(x) * bitCount() / 8;
    }

    std::vector<std::uint8_t> bytes_;
    platform::BITMAPINFOHEADER header_{};
};

} // namespace gravon::test
