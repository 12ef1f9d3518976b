#include "packeddib.h"

#include "platform/diblayout.h"

#include <cstring>

using platform::BITMAPCOREHEADER;
using platform::BITMAPINFOHEADER;
using platform::LockedBlock;

namespace {

std::uint32_t headerSize(const char* header) {
    std::uint32_t size;
    std::memcpy(&size, header, sizeof(size));
    return size;
}

// Only the 12-byte core header carries 16-bit sizes; every other header, the short forms of
// other systems (16 to 64 bytes) included, keeps 32-bit width and height where the 40-byte
// layout does.
bool isCoreHeader(const char* header) {
    return headerSize(header) == sizeof(BITMAPCOREHEADER);
}

// Bytes of the header that must be present in a block before its fields are read.
std::size_t headerBytesNeeded(const LockedBlock& block) {
    if (block.size() < sizeof(BITMAPCOREHEADER))
        return SIZE_MAX;
    return isCoreHeader(reinterpret_cast<const char*>(block.bytes())) ? sizeof(BITMAPCOREHEADER)
                                                                      : sizeof(BITMAPINFOHEADER);
}

bool holdsHeader(const LockedBlock& block) {
    return block && block.size() >= headerBytesNeeded(block);
}

} // namespace

unsigned short kvGetDibNumColors(BITMAPINFOHEADER* header) {
    return header ? platform::dibColorCount(*header) : 0;
}

unsigned short kvGetDibNumColors(void* dib) {
    LockedBlock block(dib);
    if (!block || block.size() < sizeof(BITMAPINFOHEADER))
        return 0;
    return kvGetDibNumColors(reinterpret_cast<BITMAPINFOHEADER*>(block.bytes()));
}

unsigned short kvGetDibWidth(char* header) {
    if (!header)
        return 0;
    // The low half of the 32-bit width is where a core header keeps its 16-bit width.
    std::uint16_t width;
    std::memcpy(&width, header + offsetof(BITMAPINFOHEADER, biWidth), sizeof(width));
    return width;
}

unsigned short kvGetDibWidth(void* dib) {
    LockedBlock block(dib);
    return holdsHeader(block) ? kvGetDibWidth(reinterpret_cast<char*>(block.bytes())) : 0;
}

unsigned short kvGetDibHeight(char* header) {
    if (!header)
        return 0;
    const std::size_t offset = isCoreHeader(header) ? offsetof(BITMAPCOREHEADER, bcHeight)
                                                    : offsetof(BITMAPINFOHEADER, biHeight);
    std::uint16_t height;
    std::memcpy(&height, header + offset, sizeof(height));
    return height;
}

unsigned short kvGetDibHeight(void* dib) {
    LockedBlock block(dib);
    return holdsHeader(block) ? kvGetDibHeight(reinterpret_cast<char*>(block.bytes())) : 0;
}

void* kvDupDib(void* dib) {
    LockedBlock source(dib);
    if (!source)
        return nullptr;
    void* copy = platform::globalAlloc(source.size());
    if (!copy)
        return nullptr;
    LockedBlock target(copy);
    std::memcpy(target.bytes(), source.bytes(), source.size());
    return copy;
}
