// TIFF picture files through libtiff: uncompressed palette or RGB strips written with a fixed
// tag table; grey, RGB and palette images read.
#pragma once

#include "imagelib/files/windowhandle.h"

// A new 8-bit (grey or palette) or 24-bit PackedDib; null when the file cannot be opened as
// TIFF or no bitmap can hold it. Problems with single rows are reported and read as zeros.
void* kvReadTiff(HWND hwnd, const char* path);
int kvWriteTiff(HWND hwnd, void* dib, const char* path);
