// Windows bitmap files (BMP): a 14-byte file header followed by the PackedDib's bytes.
#pragma once

#include "imagelib/files/windowhandle.h"

// A new PackedDib (owned by the caller) from a BMP file, core-format headers widened to 40
// bytes; null when the file cannot be opened or is not a whole bitmap.
void* kvReadDib(HWND hwnd, const char* path);
// 1 when the whole block was written after its file header, else 0.
int kvWriteDib(HWND hwnd, void* dib, const char* path);
