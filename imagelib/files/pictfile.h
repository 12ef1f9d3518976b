// Macintosh PICT version 2 files, written by the library itself: one packed-bits pixel map of an
// 8-bit bitmap with its colour table, after the 512-byte preamble.
#pragma once

#include "imagelib/files/windowhandle.h"

// 1 when an 8-bit bitmap was written, else 0.
int kvWritePict(HWND hwnd, void* dib, const char* path);
