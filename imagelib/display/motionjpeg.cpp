/*
 * Encodes a locked bitmap as one baseline JPEG through compressDibAsJpeg with a libjpeg
 * destination manager. libjpeg calls startDestination once, growDestination whenever the buffer is
 * full, and finishDestination at the end. encodeMotionJpegDib then copies the collected bytes into
 * a new block behind a bitmap header carrying the Motion JPEG handler code. It frees the growing
 * buffer itself whether encoding succeeded or not.
 */
#include "motionjpeg.h"

#include "imagelib/display/compressor.h"
#include "imagelib/files/jpegcompress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// After jpeglib.h, which it needs.
#include <jerror.h>

namespace gravon {
namespace {

// A destination that grows with realloc; the caller frees `buffer` on every path, also after
// an error jump, since nothing else owns it.
struct GrowingDestination {
    // The manager is the first member, so the pointer libjpeg holds in info->dest can be cast back
    // to the whole struct.
    jpeg_destination_mgr manager;
    unsigned char* buffer;
    std::size_t capacity;
    std::size_t used;
};

GrowingDestination* destinationOf(j_compress_ptr info) {
    return reinterpret_cast<GrowingDestination*>(info->dest);
}

void startDestination(j_compress_ptr info) {
    GrowingDestination* dest = destinationOf(info);
    // Output starts in 64 KiB and doubles from there.
    dest->capacity = 64 * 1024;
    dest->buffer = static_cast<unsigned char*>(std::malloc(dest->capacity));
    if (!dest->buffer)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = dest->capacity;
}

boolean growDestination(j_compress_ptr info) {
    GrowingDestination* dest = destinationOf(info);
    auto* grown = static_cast<unsigned char*>(std::realloc(dest->buffer, 2 * dest->capacity));
    if (!grown)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    dest->buffer = grown;
    // libjpeg calls this only when the whole buffer is full, so writing resumes at the old
    // capacity. Example: a full 65536-byte buffer becomes 131072 bytes, with the next byte at
    // 65536 and 65536 bytes free.
    dest->manager.next_output_byte = grown + dest->capacity;
    dest->manager.free_in_buffer = dest->capacity;
    dest->capacity *= 2;
    return TRUE;
}

void finishDestination(j_compress_ptr info) {
    GrowingDestination* dest = destinationOf(info);
    // Bytes written = capacity minus what libjpeg left free.
    dest->used = dest->capacity - dest->manager.free_in_buffer;
}

void toGrowingDestination(j_compress_ptr info, void* target) {
    auto* dest = static_cast<GrowingDestination*>(target);
    dest->manager.init_destination = startDestination;
    dest->manager.empty_output_buffer = growDestination;
    dest->manager.term_destination = finishDestination;
    info->dest = &dest->manager;
}

} // namespace

void* encodeMotionJpegDib(const platform::DibLayout& dib, int quality) {
    // One scanline of 3-byte pixels for the encoder to fill per row.
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(dib.width) * 3);
    // Zeroed so that, if encoding stops before startDestination runs, `buffer` is null and `used`
    // 0, and the free below has nothing to release.
    GrowingDestination dest{};
    const bool encoded =
        compressDibAsJpeg(dib, quality, rowBuffer.data(), jumpBack, toGrowingDestination, &dest);
    const std::size_t jpegBytes = dest.used;
    void* block = nullptr;
    // No block is made for a failed encode or a JPEG larger than the platform's bitmap size limit.
    if (encoded && jpegBytes <= platform::kMaxDibBytes)
        block = platform::globalAlloc(sizeof(platform::BITMAPINFOHEADER) + jpegBytes);
    if (block) {
        platform::LockedBlock target(block);
        platform::BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biWidth = dib.width;
        header.biHeight = dib.height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = kvMotionJpegHandler;
        header.biSizeImage = static_cast<std::uint32_t>(jpegBytes);
        std::memcpy(target.bytes(), &header, sizeof(header));
        std::memcpy(target.bytes() + sizeof(header), dest.buffer, jpegBytes);
    }
    // The buffer is freed on every path, with or without a block.
    std::free(dest.buffer);
    return block;
}

} // namespace gravon
