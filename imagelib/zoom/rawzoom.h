// Resampling of raw images before a display bitmap is made: enlargement by pixel duplication or
// bilinear interpolation, reduction by picking the nearest source pixel.
#pragma once

#include "imagelib/rawimage.h"

// Grey or palette raw image (`bits` 8: bytes, else 16-bit words). Returns a new block and sets
// the descriptor's width and height, or `raw` itself inside the unity band; null on failure.
// The caller frees the old block.
void* kvZoomRawImg(void* raw, CRawImgDesc* desc, double factor, int duplicate);
// The same for RGB raw images (3 bytes per pixel).
void* kvZoomRawRGBImg(void* raw, CRawImgDesc* desc, double factor, int duplicate);

// Bilinear resampling, used by the two functions above for enlargement.
void* kvInterpZoomRawImg(void* raw, CRawImgDesc* desc, double factor);
void* kvInterpZoomRawRGBImg(void* raw, CRawImgDesc* desc, double factor);

// Alternative entry points with the contract of kvInterpZoomRawImg.
void* kvOldInterpZoomRawImg(void* raw, CRawImgDesc* desc, double factor);
void* kvOriginalInterpZoomRawImg(void* raw, CRawImgDesc* desc, double factor);
