/*
 * Works out and checks PackedDib layouts: the colour count and the padded row stride, then bounds
 * on the header fields, and finally whether table and rows fit the locked block, before any
 * pointer into it is handed out. newPackedDib uses the same stride rule and size limits to build a
 * new block and fills in its header.
 */
#include "diblayout.h"

#include "globalmem.h"

namespace platform {

unsigned short dibColorCount(const BITMAPINFOHEADER& header) {
    if (header.biClrUsed != 0)
        return static_cast<unsigned short>(header.biClrUsed);
    switch (header.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

std::size_t dibStride(std::int64_t width, int bitCount) {
    if (width <= 0 || width > kMaxDibSide || bitCount <= 0 || bitCount > 32)
        return 0;
    // Rounds the bits up to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 =
    // 4 words, which is 16 bytes.
    return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
}

std::optional<DibLayout> describeDib(const LockedBlock& block) {
    if (!block || block.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.bytes());
    const int bitCount = header->biBitCount;
    // Only the 40-byte header, no compression, and the four depths that the image conversion
    // handles are accepted.
    if (header->biSize != sizeof(BITMAPINFOHEADER) || header->biCompression != BI_RGB ||
        header->biClrUsed > 0xFFFF ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24))
        return std::nullopt;
    if (header->biWidth <= 0 || header->biWidth > kMaxDibSide || header->biHeight <= 0 ||
        header->biHeight > kMaxDibSide)
        return std::nullopt;
    const unsigned colors = dibColorCount(*header);
    const std::size_t stride = dibStride(header->biWidth, bitCount);
    // Each table entry is a 4-byte RGBQUAD, and with at most 0xFFFF colours the offset stays
    // small.
    const std::size_t bitsOffset = sizeof(BITMAPINFOHEADER) + 4 * std::size_t{colors};
    const std::size_t rowsBytes = stride * static_cast<std::size_t>(header->biHeight);
    // Comparing against the size left after the offset, instead of adding, keeps a large stride
    // times height from wrapping past the check.
    if (bitsOffset > block.size() || rowsBytes > block.size() - bitsOffset)
        return std::nullopt;
    return DibLayout{header,
                     reinterpret_cast<RGBQUAD*>(block.bytes() + sizeof(*header)),
                     block.bytes() + bitsOffset,
                     header->biWidth,
                     header->biHeight,
                     bitCount,
                     colors,
                     stride};
}

void* newPackedDib(std::int64_t width, std::int64_t height, int bitCount, unsigned colors) {
    const std::size_t stride = dibStride(width, bitCount);
    if (stride == 0 || height <= 0 || height > kMaxDibSide || colors > 0xFFFF)
        return nullptr;
    const std::size_t tableBytes = 4 * std::size_t{colors};
    const std::size_t rowsBytes = stride * static_cast<std::size_t>(height);
    const std::size_t total = sizeof(BITMAPINFOHEADER) + tableBytes + rowsBytes;
    // Caps the whole block, since a width and a height of up to 65535 each could otherwise ask for
    // many gigabytes.
    if (total > kMaxDibBytes)
        return nullptr;
    void* dib = globalAlloc(total);
    if (!dib)
        return nullptr;
    LockedBlock block(dib);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.bytes());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = static_cast<std::int32_t>(width);
    header->biHeight = static_cast<std::int32_t>(height);
    header->biPlanes = 1;
    header->biBitCount = static_cast<std::uint16_t>(bitCount);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<std::uint32_t>(rowsBytes);
    header->biClrUsed = colors;
    return dib;
}

} // namespace platform
