/* The image library's flat face: plain C functions over an opaque image pointer and the same
   PackedDibs, palettes and bitmaps as the class face, for programs written without it (C,
   ctypes). Every name is exported unmangled, leading underscore included. */
#pragma once

#include "imagelib/files/windowhandle.h"

#ifdef __cplusplus
class KVT_DicomImage;
namespace platform {
class DeviceContext;
struct Palette;
struct Bitmap;
struct RECT;
} // namespace platform
typedef platform::DeviceContext* HDC;
typedef platform::Palette* HPALETTE;
typedef platform::Bitmap* HBITMAP;
typedef platform::RECT RECT;
extern "C" {
#else
#include <stdint.h>
typedef struct KVT_DicomImage KVT_DicomImage;
typedef struct KvDeviceContext* HDC;
typedef struct KvPalette* HPALETTE;
typedef struct KvBitmap* HBITMAP;
typedef struct {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} RECT;
#endif

/* Lifetime: images live from an allocation to _kvFreeDicomImage; null when memory is short. A
   file that cannot be loaded still gives an image, with 0 frames. */
KVT_DicomImage* _kvAllocEmptyDicomImage(void);
KVT_DicomImage* _kvAllocDicomImage(const char* path);
void _kvFreeDicomImage(KVT_DicomImage* image);
int _kvLoadFrom(KVT_DicomImage* image, const char* path);

/* Attributes. The three size functions return 1 when the width is not 0. */
int _kvGetWidth(KVT_DicomImage* image);
int _kvGetHeight(KVT_DicomImage* image);
int _kvGetNumber(KVT_DicomImage* image);
int _kvGetSize(KVT_DicomImage* image, short* width, short* height);
unsigned short _kvGetNominalWidth(KVT_DicomImage* image);
unsigned short _kvGetNominalHeight(KVT_DicomImage* image);
int _kvGetNominalSize(KVT_DicomImage* image, short* width, short* height);
unsigned short _kvGetDisplayWidth(KVT_DicomImage* image);
unsigned short _kvGetDisplayHeight(KVT_DicomImage* image);
int _kvGetDisplaySize(KVT_DicomImage* image, short* width, short* height);
int _kvIsEncoded(KVT_DicomImage* image);
int _kvIsLossy(KVT_DicomImage* image);
double _kvGetFrameTime(KVT_DicomImage* image);
/* Copies the photometric interpretation; returns 0. */
int _kvGetPhotometricInterpretation(KVT_DicomImage* image, char* dest);
int _kvIsGrayscaleImage(KVT_DicomImage* image);
int _kvIsRGBImage(KVT_DicomImage* image);
int _kvIsPaletteImage(KVT_DicomImage* image);
int _kvGetBitsPerPixel(KVT_DicomImage* image);
int _kvGetInformationDataWithElementId(KVT_DicomImage* image, int elementIdType, char* dest);
int _kvGetInformationDataWithGroupElement(KVT_DicomImage* image, int group, int element,
                                          char* dest);

/* Pixels, display bitmaps (owned by the image), window and zoom. */
void* _kvGetPixelData(KVT_DicomImage* image, int frame);
int _kvUnloadData(KVT_DicomImage* image, int frame);
void* _kvGetHDib(KVT_DicomImage* image, int frame);
void* _kvGetLinearHDib(KVT_DicomImage* image, int frame);
void _kvSetWindowing(KVT_DicomImage* image, long width, long center);
void _kvGetWindowing(KVT_DicomImage* image, long* width, long* center);
void _kvGetPixelBoundaries(KVT_DicomImage* image, long* min, long* max);
void _kvSetDibCompression(KVT_DicomImage* image, int on);
int _kvGetDibCompression(KVT_DicomImage* image);
void _kvSetZoom(KVT_DicomImage* image, double factor, int type);
void _kvGetZoom(KVT_DicomImage* image, double* factor, int* type);

/* Bitmaps, palettes and painting; returned blocks, palettes and bitmaps belong to the caller. */
void* _kvDupDib(void* dib);
int _kvGetDibWidth(void* dib);
int _kvGetDibHeight(void* dib);
int _kvGetDibNumColors(void* dib);
void* _kvZoomDib(void* dib, double factor);
int _kvChangeRawWindowing(void* dib, long width, long center, long max);
HPALETTE _kvCreateDynPalette(void);
void _kvChangeDynPalette(HPALETTE palette, long width, long center, long max);
HPALETTE _kvMakeDibPalette(void* dib);
HBITMAP _kvMakeBitmap(void* dib, HPALETTE palette);
int _kvMakeBitmapAndPalette(HDC dc, void* dib, HBITMAP* bitmap, HPALETTE* palette);
int _kvAcceptPalettes(HDC dc);
int _kvDrawDib(HDC dc, RECT* dest, void* dib, RECT* source);
int _kvPaintDib(HDC dc, RECT* dest, void* dib, RECT* source, HPALETTE palette);

/* Picture files. */
void* _kvReadDib(HWND hwnd, const char* path);
int _kvWriteDib(HWND hwnd, void* dib, const char* path);
void* _kvReadJpeg(HWND hwnd, const char* path);
int _kvWriteJpeg(HWND hwnd, void* dib, const char* path);
void _kvSetJpegQuality(int quality);
int _kvGetJpegQuality(void);
void* _kvReadTiff(HWND hwnd, const char* path);
int _kvWriteTiff(HWND hwnd, void* dib, const char* path);
void* _kvReadGif(HWND hwnd, const char* path);
int _kvWriteGif(HWND hwnd, void* dib, const char* path);
int _kvWritePict(HWND hwnd, void* dib, const char* path);

#ifdef __cplusplus
}
#endif
