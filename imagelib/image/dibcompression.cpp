// The compression step of cached display bitmaps. No installable compressor is wired in yet,
// which the compressor service treats as "none chosen": the bitmap stays uncompressed.
#include "imagelib/image/dicomimage.h"

void* KVT_DicomImage::CompressDib(void* dib) {
    return dib;
}
