/*
 * Reads one frame of a raw volume. The frame starts at the header length plus the frame number
 * times the frame size, and the claim is checked against the bytes from that start. The rows are
 * read into a new global block, and 16-bit samples are byte-swapped only after a complete read.
 */
#include "rawfile.h"

#include "imagelib/files/pictureclaim.h"
#include "imagelib/files/stdiofile.h"
#include "platform/diblayout.h"
#include "platform/lockedblock.h"

#include <cstdint>
#include <limits>

namespace {

// Every sample deeper than 8 bits is a big-endian word in the file.
void swapWords(std::uint8_t* bytes, std::size_t size) {
    // Swaps each pair of bytes, so a big-endian word becomes little-endian; an odd last byte is
    // left alone.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

} // namespace

void* kvReadRawImg(char* path, CRawImgDesc* desc, int frame, long headerBytes) {
    if (!desc || desc->width == 0 || desc->height == 0 || frame < 0 || headerBytes < 0)
        return nullptr;
    const std::size_t sampleBytes = desc->bits == 8 ? 1 : 2;
    const std::size_t frameBytes = std::size_t{desc->width} * desc->height * sampleBytes;
    // With 256 x 256 16-bit samples a frame is 131072 bytes, so frame 2 after a 512-byte header
    // starts at 262656.
    const std::size_t start =
        static_cast<std::size_t>(headerBytes) + static_cast<std::size_t>(frame) * frameBytes;
    // fseek takes a long, so any start beyond its range is refused.
    if (start > static_cast<std::size_t>(std::numeric_limits<long>::max()))
        return nullptr;
    gravon::StdioFile file = gravon::openStdio(path, "rb");
    if (!file)
        return nullptr;
    const std::size_t fileBytes = gravon::bytesLeft(file.get());
    gravon::PictureClaim claim;
    claim.width = desc->width;
    claim.height = desc->height;
    claim.bytes = frameBytes;
    claim.fileBytes = fileBytes > start ? fileBytes - start : 0;
    if (!gravon::acceptPictureClaim("kvReadRawImg", claim))
        return nullptr;
    void* raw = platform::globalAlloc(frameBytes);
    if (!raw)
        return nullptr;
    bool complete = false;
    if (std::fseek(file.get(), static_cast<long>(start), SEEK_SET) == 0) {
        platform::LockedBlock block(raw);
        const std::size_t rowBytes = std::size_t{desc->width} * sampleBytes;
        complete = true;
        for (std::size_t y = 0; complete && y < desc->height; ++y)
            complete = gravon::readFully(file.get(), block.bytes() + y * rowBytes, rowBytes);
        if (complete && sampleBytes == 2)
            swapWords(block.bytes(), frameBytes);
    }
    if (!complete) {
        platform::globalFree(raw);
        return nullptr;
    }
    return raw;
}
