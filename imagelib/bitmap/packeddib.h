// PackedDib queries and copying: colour count, width and height of a bitmap header or handle,
// and a byte-for-byte duplicate of a block.
#pragma once

#include "platform/gdi.h"

// The colour-table size by the colour count rule; 0 for a null header or handle.
unsigned short kvGetDibNumColors(platform::BITMAPINFOHEADER* header);
unsigned short kvGetDibNumColors(void* dib);

// Low 16 bits of the width; a 12-byte core header is read by its own layout.
unsigned short kvGetDibWidth(char* header);
unsigned short kvGetDibWidth(void* dib);
unsigned short kvGetDibHeight(char* header);
unsigned short kvGetDibHeight(void* dib);

// A new block of the same size and bytes (the caller owns it); null on failure.
void* kvDupDib(void* dib);
