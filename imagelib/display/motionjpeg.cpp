#include "motionjpeg.h"

#include "imagelib/bitmap/dibpixels.h"
#include "imagelib/display/compressor.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace gravon {
namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return.
struct JumpingErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->jump, 1);
}

// A destination that grows with realloc; the caller frees `buffer` on every path, also after
// an error jump, since nothing else owns it.
struct GrowingDestination {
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
    dest->manager.next_output_byte = grown + dest->capacity;
    dest->manager.free_in_buffer = dest->capacity;
    dest->capacity *= 2;
    return TRUE;
}

void finishDestination(j_compress_ptr info) {
    GrowingDestination* dest = destinationOf(info);
    dest->used = dest->capacity - dest->manager.free_in_buffer;
}

// Encodes into `dest`; false on a libjpeg error. Holds no object with a destructor, so that
// the error jump skips nothing.
bool encode(const DibLayout& dib, int quality, std::uint8_t* rowBuffer, GrowingDestination* dest) {
    jpeg_compress_struct info;
    JumpingErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    dest->manager.init_destination = startDestination;
    dest->manager.empty_output_buffer = growDestination;
    dest->manager.term_destination = finishDestination;
    info.dest = &dest->manager;
    info.image_width = static_cast<JDIMENSION>(dib.width);
    info.image_height = static_cast<JDIMENSION>(dib.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        dibRgbRow(dib, dib.height - 1 - static_cast<int>(info.next_scanline), rowBuffer);
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

void* encodeMotionJpegDib(const DibLayout& dib, int quality) {
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(dib.width) * 3);
    GrowingDestination dest{};
    const bool encoded = encode(dib, quality, rowBuffer.data(), &dest);
    const std::size_t jpegBytes = dest.used;
    void* block = nullptr;
    if (encoded && jpegBytes <= kMaxDibBytes)
        block = platform::globalAlloc(sizeof(platform::BITMAPINFOHEADER) + jpegBytes);
    if (block) {
        LockedBlock target(block);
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
    std::free(dest.buffer);
    return block;
}

} // namespace gravon
