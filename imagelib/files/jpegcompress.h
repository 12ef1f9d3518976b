// The libjpeg compression of a PackedDib as RGB that the JPEG picture file and the motion-JPEG
// bitmaps share; they differ only in where the bytes go and how a fatal error is shown.
#pragma once

#include "platform/diblayout.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace gravon {

// libjpeg reports fatal errors by calling error_exit, which must not return: the handler ends
// in jumpBack, a longjmp to `jump` in the call that started the work.
struct JumpingErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    // The standard manager with `onError` as error_exit, for the codec's `err`.
    jpeg_error_mgr* withHandler(void (*onError)(j_common_ptr));
};

[[noreturn]] void jumpBack(j_common_ptr info);

// Sets the compressor's destination; `target` is what the caller gave compressDibAsJpeg.
using JpegDestination = void (*)(j_compress_ptr info, void* target);

// Compresses `dib`, top picture row first, at `quality` (held to 1..100);
// `rowBuffer` holds 3 × width bytes. False on a libjpeg error, once `onError` has run.
bool compressDibAsJpeg(const platform::DibLayout& dib, int quality, std::uint8_t* rowBuffer,
                       void (*onError)(j_common_ptr), JpegDestination destination, void* target);

} // namespace gravon
