// PMI files: an 8-bit grey picture after a 1024-byte header that holds its size.
#pragma once

#include "imagelib/files/windowhandle.h"

// A new 8-bit PackedDib with 256 greys; null when the file cannot be opened or holds fewer
// pixel rows than its header announces.
void* kvReadPmi(HWND hwnd, const char* path);
