// The flat face of the free functions: bitmaps, palettes, painting and picture files, each
// forwarding to the kv function of the same name.
#include "imagelib/gravon32.h"
#include "imagelib/gravon32_flat.h"

extern "C" {

// Each function here passes its arguments to the kv function of the same name and returns its
// result unchanged. extern "C" keeps their names unmangled for C callers.
void* _kvDupDib(void* dib) {
    return kvDupDib(dib);
}

int _kvGetDibWidth(void* dib) {
    return kvGetDibWidth(dib);
}

int _kvGetDibHeight(void* dib) {
    return kvGetDibHeight(dib);
}

int _kvGetDibNumColors(void* dib) {
    return kvGetDibNumColors(dib);
}

void* _kvZoomDib(void* dib, double factor) {
    return kvZoomDib(dib, factor);
}

int _kvChangeRawWindowing(void* dib, long width, long center, long max) {
    return kvChangeRawWindowing(dib, width, center, max);
}

HPALETTE _kvCreateDynPalette(void) {
    return kvCreateDynPalette();
}

void _kvChangeDynPalette(HPALETTE palette, long width, long center, long max) {
    kvChangeDynPalette(palette, width, center, max);
}

HPALETTE _kvMakeDibPalette(void* dib) {
    return kvMakeDibPalette(dib);
}

HBITMAP _kvMakeBitmap(void* dib, HPALETTE palette) {
    return kvMakeBitmap(dib, palette);
}

int _kvMakeBitmapAndPalette(HDC dc, void* dib, HBITMAP* bitmap, HPALETTE* palette) {
    return kvMakeBitmapAndPalette(dc, dib, bitmap, palette);
}

int _kvAcceptPalettes(HDC dc) {
    return kvAcceptPalettes(dc);
}

int _kvDrawDib(HDC dc, RECT* dest, void* dib, RECT* source) {
    return kvDrawDib(dc, dest, dib, source);
}

int _kvPaintDib(HDC dc, RECT* dest, void* dib, RECT* source, HPALETTE palette) {
    return kvPaintDib(dc, dest, dib, source, palette);
}

void* _kvReadDib(HWND hwnd, const char* path) {
    return kvReadDib(hwnd, path);
}

int _kvWriteDib(HWND hwnd, void* dib, const char* path) {
    return kvWriteDib(hwnd, dib, path);
}

void* _kvReadJpeg(HWND hwnd, const char* path) {
    return kvReadJpeg(hwnd, path);
}

int _kvWriteJpeg(HWND hwnd, void* dib, const char* path) {
    return kvWriteJpeg(hwnd, dib, path);
}

void _kvSetJpegQuality(int quality) {
    kvSetJpegQuality(quality);
}

int _kvGetJpegQuality(void) {
    return kvGetJpegQuality();
}

// kvReadTiff ignores the window handle and returns a new bitmap, or null when the file cannot be
// read.
void* _kvReadTiff(HWND hwnd, const char* path) {
    return kvReadTiff(hwnd, path);
}

// Gives 1 once the rows are written, and 0 when the bitmap cannot be described, the file cannot be
// opened or the row buffer cannot be allocated.
int _kvWriteTiff(HWND hwnd, void* dib, const char* path) {
    return kvWriteTiff(hwnd, dib, path);
}

void* _kvReadGif(HWND hwnd, const char* path) {
    return kvReadGif(hwnd, path);
}

int _kvWriteGif(HWND hwnd, void* dib, const char* path) {
    return kvWriteGif(hwnd, dib, path);
}

int _kvWritePict(HWND hwnd, void* dib, const char* path) {
    return kvWritePict(hwnd, dib, path);
}

} // extern "C"
