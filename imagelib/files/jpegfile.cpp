/*
 * Reads and writes JPEG pictures as packed bitmaps through libjpeg. Writing checks the bitmap
 * depth, opens the file and hands the work to compressDibAsJpeg with the quality set by
 * kvSetJpegQuality. Reading runs decompress, which measures the file, reads the header and checks
 * the claimed size with acceptHeader. It then builds a grey or 24-bit bitmap and fills it row by
 * row. In either direction, a fatal libjpeg error shows a message box and jumps back, and a failed
 * read frees any half-built bitmap through Decoded.
 */
#include "jpegfile.h"

#include "imagelib/files/dibrows.h"
#include "imagelib/files/jpegcompress.h"
#include "imagelib/files/pictureclaim.h"
#include "imagelib/files/stdiofile.h"
#include "platform/diblayout.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using platform::DibLayout;
using platform::LockedBlock;

namespace {

// Read at each write; only compressDibAsJpeg holds it to 1..100.
int jpegQuality = 75;

// libjpeg's fatal errors show their message, then jump back to the call that started the work.
void showAndJump(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    platform::ui().messageBox(QString::fromLocal8Bit(message), "JPEG Fatal Error",
                              platform::Buttons::Ok, platform::Icon::Error);
    gravon::jumpBack(info);
}

void showCantOpen(const char* format, const char* path) {
    platform::ui().messageBox(QString::asprintf(format, path ? path : ""), "Error",
                              platform::Buttons::Ok, platform::Icon::Error);
}

void toStdio(j_compress_ptr info, void* file) {
    jpeg_stdio_dest(info, static_cast<std::FILE*>(file));
}

// The bitmap under construction lives outside the jumping frame, so that an error can free it.
struct Decoded {
    void* dib = nullptr;
    std::uint8_t* bytes = nullptr;
};

// bytes is set only once dib is locked, so a non-null bytes means there is a lock to undo before
// the block is freed.
void dropDecoded(Decoded* out) {
    if (out->bytes)
        platform::globalUnlock(out->dib);
    if (out->dib)
        platform::globalFree(out->dib);
    *out = {};
}

// Colour samples arrive as R, G, B and go into the bitmap as B, G, R; a grey line is copied as it
// is.
void storeScanline(const std::uint8_t* line, int components, int width, std::uint8_t* row) {
    if (components == 1) {
        std::memcpy(row, line, static_cast<std::size_t>(width));
        return;
    }
    for (int x = 0; x < width; ++x, line += 3, row += 3) {
        row[0] = line[2];
        row[1] = line[1];
        row[2] = line[0];
    }
}

// The bitmap the header claims must fit the ceiling and what `fileBytes` of JPEG data can hold,
// before libjpeg allocates its own buffers for it.
bool acceptHeader(const jpeg_decompress_struct& info, std::size_t fileBytes) {
    const int components = info.num_components == 1 ? 1 : 3;
    gravon::PictureClaim claim;
    claim.width = info.image_width;
    claim.height = info.image_height;
    claim.bytes =
        sizeof(platform::BITMAPINFOHEADER) + (components == 1 ? 4 * 256 : 0) +
        platform::dibStride(std::min<std::uint64_t>(info.image_width, 65535), components * 8) *
            std::uint64_t{info.image_height};
    claim.fileBytes = fileBytes;
    claim.coding = gravon::PixelCoding::Coded;
    return gravon::acceptPictureClaim("kvReadJpeg", claim);
}

bool decompress(std::FILE* file, Decoded* out) {
    // Measured before libjpeg reads anything, so it counts the whole rest of the file.
    const std::size_t fileBytes = gravon::bytesLeft(file);
    jpeg_decompress_struct info;
    gravon::JumpingErrorManager errors;
    info.err = errors.withHandler(showAndJump);
    // A fatal error lands here; by then out may hold a bitmap, which dropDecoded releases.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        dropDecoded(out);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (!acceptHeader(info, fileBytes)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    // Four-component (CMYK) pictures have no bitmap form here.
    if (components == 1)
        out->dib = gravon::newGreyDib(width, height);
    else if (components == 3)
        out->dib = platform::newPackedDib(width, height, 24, 0);
    // Any component count other than 1 or 3 leaves dib null and ends here, as does a failed
    // allocation.
    if (!out->dib) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->bytes = static_cast<std::uint8_t*>(platform::globalLock(out->dib));
    std::uint8_t* bits =
        out->bytes + sizeof(platform::BITMAPINFOHEADER) + (components == 1 ? 4 * 256 : 0);
    const std::size_t stride = platform::dibStride(width, components * 8);
    JSAMPARRAY line =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                  info.output_width * static_cast<JDIMENSION>(components), 1);
    // The bitmap holds its bottom row first, so scanline k goes to row height - 1 - k. With a
    // height of 4, the first scanline fills row 3.
    while (info.output_scanline < info.output_height) {
        const int k = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, line, 1);
        storeScanline(line[0], components, width,
                      bits + static_cast<std::size_t>(height - 1 - k) * stride);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    platform::globalUnlock(out->dib);
    // Cleared after the unlock, so bytes stays null whenever no lock is held.
    out->bytes = nullptr;
    return true;
}

} // namespace

void kvSetJpegQuality(int quality) {
    jpegQuality = quality;
}

int kvGetJpegQuality() {
    return jpegQuality;
}

int kvWriteJpeg(HWND, void* dib, const char* path) {
    LockedBlock block(dib);
    const std::optional<DibLayout> layout = platform::describeDib(block);
    if (!layout || (layout->bitCount != 8 && layout->bitCount != 24))
        return 0;
    gravon::StdioFile file = gravon::openStdio(path, "wb");
    if (!file) {
        showCantOpen("JpegFile :\nCan't open %s\n", path);
        return 0;
    }
    std::vector<std::uint8_t> rowBuffer(3 * static_cast<std::size_t>(layout->width));
    if (!gravon::compressDibAsJpeg(*layout, jpegQuality, rowBuffer.data(), showAndJump, toStdio,
                                   file.get()))
        return 0;
    // A stream position past 0 shows that libjpeg wrote something.
    const bool wroteBytes = std::ftell(file.get()) > 0;
    return std::fclose(file.release()) == 0 && wroteBytes ? 1 : 0;
}

void* kvReadJpeg(HWND, const char* path) {
    gravon::StdioFile file = gravon::openStdio(path, "rb");
    if (!file) {
        showCantOpen("JPEG :\nCan't open %s\n", path);
        return nullptr;
    }
    // Lives in this frame, outside decompress's setjmp frame, so the error path can still reach
    // and free it.
    Decoded decoded;
    if (!decompress(file.get(), &decoded))
        return nullptr;
    return decoded.dib;
}
