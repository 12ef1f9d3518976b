// GIF picture files, coded by the library itself: the first image of a file is read, 8-bit
// bitmaps are written as GIF87a with one global colour table.
#pragma once

#include "imagelib/files/windowhandle.h"

// A new 8-bit PackedDib; pixels the data does not reach are 255. Null when the file cannot be
// opened, holds no image of a bitmap's size or has a code size above 11.
void* kvReadGif(HWND hwnd, const char* path);
// 1 when an 8-bit bitmap was written, else 0.
int kvWriteGif(HWND hwnd, void* dib, const char* path);
