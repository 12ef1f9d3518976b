// Small fixtures for the image library's bitmap tests: owned global blocks, raw images built
// from pixel lists, PackedDibs built from rows, top-down pixel reads of a PackedDib, and a test
// picture with every pixel distinct painted onto a plain canvas.
#pragma once

#include "imagelib/rawimage.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"

#include <QImage>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace gravon::test {

struct BlockFree {
    void operator()(void* handle) const { platform::globalFree(handle); }
};
using Block = std::unique_ptr<void, BlockFree>;

template <typename T> Block blockOf(const std::vector<T>& values) {
    Block block(platform::globalAlloc(values.size() * sizeof(T)));
    platform::LockedBlock bytes(block.get());
    if (!values.empty())
        std::memcpy(bytes.bytes(), values.data(), values.size() * sizeof(T));
    return block;
}

inline std::vector<std::uint8_t> bytesOf(void* handle) {
    platform::LockedBlock block(handle);
    return {block.bytes(), block.bytes() + block.size()};
}

inline CRawImgDesc rawDesc(int width, int height, int bits, int windowWidth = 0,
                           int windowCenter = 0, int invert = 0) {
    CRawImgDesc desc{};
    desc.width = static_cast<std::uint16_t>(width);
    desc.height = static_cast<std::uint16_t>(height);
    desc.bits = static_cast<std::uint16_t>(bits);
    desc.windowWidth = windowWidth;
    desc.windowCenter = windowCenter;
    desc.invert = invert;
    return desc;
}

// A PackedDib whose pixels are given top row first, one value per pixel (an index, or
// 0xRRGGBB for 24-bit bitmaps).
inline Block makeDib(int width, int height, int bitCount, const std::vector<std::uint32_t>& table,
                     const std::vector<std::uint32_t>& pixels) {
    Block dib(platform::newPackedDib(width, height, bitCount, static_cast<unsigned>(table.size())));
    platform::LockedBlock block(dib.get());
    const platform::DibLayout layout = *platform::describeDib(block);
    for (std::size_t i = 0; i < table.size(); ++i)
        layout.table[i] = {static_cast<std::uint8_t>(table[i]),
                           static_cast<std::uint8_t>(table[i] >> 8),
                           static_cast<std::uint8_t>(table[i] >> 16), 0};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = layout.bits + static_cast<std::size_t>(height - 1 - y) * layout.stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = pixels[static_cast<std::size_t>(y * width + x)];
            if (bitCount == 24) {
                row[3 * x] = static_cast<std::uint8_t>(value);
                row[3 * x + 1] = static_cast<std::uint8_t>(value >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(value >> 16);
            } else if (bitCount == 8) {
                row[x] = static_cast<std::uint8_t>(value);
            } else if (bitCount == 4) {
                row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? value : value << 4);
            } else {
                row[x / 8] |= static_cast<std::uint8_t>((value & 1) << (7 - x % 8));
            }
        }
    }
    return dib;
}

// Pixels of a PackedDib, top row first, in the value form of makeDib; empty when invalid.
inline std::vector<std::uint32_t> pixelsOf(void* dib) {
    platform::LockedBlock block(dib);
    const std::optional<platform::DibLayout> layout = platform::describeDib(block);
    if (!layout)
        return {};
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < layout->height; ++y) {
        const std::uint8_t* row =
            layout->bits + static_cast<std::size_t>(layout->height - 1 - y) * layout->stride;
        for (int x = 0; x < layout->width; ++x) {
            switch (layout->bitCount) {
            case 24:
                pixels.push_back(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
                break;
            case 8:
                pixels.push_back(row[x]);
                break;
            case 4:
                pixels.push_back(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
                break;
            default:
                pixels.push_back(row[x / 8] >> (7 - x % 8) & 1);
            }
        }
    }
    return pixels;
}

// Colour-table entries as 0xRRGGBB.
inline std::vector<std::uint32_t> tableOf(void* dib) {
    platform::LockedBlock block(dib);
    const std::optional<platform::DibLayout> layout = platform::describeDib(block);
    std::vector<std::uint32_t> table;
    for (unsigned i = 0; layout && i < layout->colors; ++i)
        table.push_back(layout->table[i].rgbBlue | layout->table[i].rgbGreen << 8 |
                        layout->table[i].rgbRed << 16);
    return table;
}

inline platform::BITMAPINFOHEADER headerOf(void* dib) {
    platform::BITMAPINFOHEADER header{};
    platform::LockedBlock block(dib);
    if (block && block.size() >= sizeof(header))
        std::memcpy(&header, block.bytes(), sizeof(header));
    return header;
}

// The test picture: kPictureWidth x kPictureHeight, every pixel distinct, (x, y) is red 2x,
// green 4y, blue 7.
constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 50;

inline std::uint32_t pictureColour(int x, int y) {
    return std::uint32_t(2 * x) << 16 | std::uint32_t(4 * y) << 8 | 7;
}

// The test picture as a 24-bit PackedDib.
inline Block pictureDib() {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            pixels.push_back(pictureColour(x, y));
    return makeDib(kPictureWidth, kPictureHeight, 24, {}, pixels);
}

// A target to paint on, filled with kCanvasBackground so untouched pixels show.
constexpr std::uint32_t kCanvasBackground = 0xFFFFFF;

inline QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(QRgb(kCanvasBackground)));
    return image;
}

// A canvas pixel as 0xRRGGBB.
inline std::uint32_t rgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace gravon::test
