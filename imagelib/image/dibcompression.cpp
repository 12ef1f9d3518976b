// The compression step of cached display bitmaps: the process-wide compressor, when one is
// chosen, replaces the bitmap by its compressed form; otherwise the bitmap stays as it is.
#include "imagelib/image/dicomimage.h"

#include "imagelib/display/dibcompressor.h"
#include "platform/globalmem.h"

void* KVT_DicomImage::CompressDib(void* dib) {
    void* compressed = gravon::compressDib(dib);
    if (!compressed)
        return dib;
    platform::globalFree(dib);
    return compressed;
}
