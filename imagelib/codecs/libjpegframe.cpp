/*
 * Decodes a DCT JPEG frame through libjpeg into a buffer the caller owns. A replacement error
 * handler shows libjpeg's message in a box and longjmps back to decodeWithLibjpeg, which destroys
 * the decompressor and returns false. Scanlines are read one at a time into a row buffer and
 * copied out. When the layout has two-byte samples, each is widened with a zero high byte.
 */
#include "imagelib/codecs/libjpegframe.h"

#include "imagelib/codecs/jpegframedefects.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace gravon {
namespace {

struct FatalErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    CodecMessages* messages;
};

[[noreturn]] void onFatalError(j_common_ptr info) {
    // The cast holds because base is FatalErrorManager's first member and jpeg_std_error was given
    // its address, so info->err points at the whole manager.
    auto* manager = reinterpret_cast<FatalErrorManager*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    manager->messages->messageBox(text, jpegFatalErrorTitle, true);
    std::longjmp(manager->escape, 1);
}

void storeSample(std::uint8_t* sample, int bytesPerSample, JSAMPLE value) {
    sample[0] = value;
    if (bytesPerSample == 2)
        sample[1] = 0;
}

// Copies the scanlines into `out`; libjpeg may leave this only by the error handler's jump,
// so nothing here owns memory.
bool readScanlines(jpeg_decompress_struct& info, const FrameLayout& layout, JSAMPLE* row,
                   std::span<std::uint8_t> out) {
    const std::size_t rowSamples = std::size_t(layout.width) * layout.samples;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        // output_scanline has already been advanced by the read, hence the minus one. After row 0
        // is read it is 1, and the target is the start of the buffer.
        std::uint8_t* target =
            out.data() + std::size_t(info.output_scanline - 1) * rowSamples * layout.bytesPerSample;
        if (layout.bytesPerSample == 1) {
            std::copy_n(row, rowSamples, target);
        } else {
            for (std::size_t i = 0; i < rowSamples; ++i)
                storeSample(target + 2 * i, 2, row[i]);
        }
    }
    return true;
}

} // namespace

bool decodeWithLibjpeg(std::span<const std::uint8_t> stream, const FrameLayout& layout,
                       std::span<std::uint8_t> out, CodecMessages& messages) {
    if (out.size() < layout.bytes())
        return false;
    // Allocated before the jump point: a longjmp must not cross the vector's lifetime.
    std::vector<JSAMPLE> row(std::size_t(layout.width) * 3 + 1);
    jpeg_decompress_struct info{};
    FatalErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onFatalError;
    errors.messages = &messages;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // A mismatch in width, height or component count is refused before any scanline is written, so
    // out is never filled from a frame of a different shape.
    const bool fits = info.output_width == layout.width && info.output_height == layout.height &&
                      int(info.output_components) == layout.samples;
    bool complete = false;
    if (fits) {
        complete = readScanlines(info, layout, row.data(), out);
        // Finishing is only attempted after every scanline was read. jpeg_destroy_decompress below
        // frees the decompressor on both paths.
        if (complete)
            jpeg_finish_decompress(&info);
    } else {
        messages.error(frameDoesNotMatchImage);
    }
    jpeg_destroy_decompress(&info);
    return complete;
}

} // namespace gravon
