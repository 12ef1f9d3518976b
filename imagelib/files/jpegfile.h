// JPEG picture files through libjpeg, and the process-wide quality the writer uses.
#pragma once

#include "imagelib/files/windowhandle.h"

// A new 24-bit PackedDib (colour) or 8-bit PackedDib with 256 greys; null on failure.
void* kvReadJpeg(HWND hwnd, const char* path);
// Writes an 8-bit (through its colour table) or 24-bit bitmap as a 3-component JPEG.
int kvWriteJpeg(HWND hwnd, void* dib, const char* path);
// Stored as given (75 until set); libjpeg limits it to 1 to 100 when it is applied.
void kvSetJpegQuality(int quality);
int kvGetJpegQuality();
