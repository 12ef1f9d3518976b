/*
 * Compresses a bitmap to JPEG through libjpeg and turns libjpeg's fatal errors into a false
 * return. withHandler installs the caller's handler, which ends in jumpBack. The setjmp in
 * compressDibAsJpeg catches that jump, destroys the compressor and returns false.
 */
#include "jpegcompress.h"

#include "imagelib/files/dibrows.h"

#include <algorithm>

namespace gravon {

jpeg_error_mgr* JumpingErrorManager::withHandler(void (*onError)(j_common_ptr)) {
    jpeg_std_error(&manager);
    manager.error_exit = onError;
    return &manager;
}

// info->err is the address of manager, the first member of JumpingErrorManager, so the cast
// reaches the jmp_buf stored beside it.
void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->jump, 1);
}

// Holds no object with a destructor, so that the error jump skips nothing.
bool compressDibAsJpeg(const platform::DibLayout& dib, int quality, std::uint8_t* rowBuffer,
                       void (*onError)(j_common_ptr), JpegDestination destination, void* target) {
    jpeg_compress_struct info;
    JumpingErrorManager errors;
    info.err = errors.withHandler(onError);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // The caller's function chooses where the output goes, such as a stdio stream, before any
    // defaults or rows are set.
    destination(&info, target);
    info.image_width = static_cast<JDIMENSION>(dib.width);
    info.image_height = static_cast<JDIMENSION>(dib.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        rgbRowTopDown(dib, static_cast<int>(info.next_scanline), rowBuffer);
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace gravon
