// The flat face of KVT_DicomImage: each function forwards to the member of the same name.
#include "imagelib/gravon32.h"
#include "imagelib/gravon32_flat.h"

#include <new>

namespace {

// Sizes travel as signed shorts in the flat face; 1 when there is a width.
int sizeResult(unsigned short width, unsigned short height, short* widthOut, short* heightOut) {
    // Values above 32767 do not fit a short and wrap to negative numbers.
    if (widthOut)
        *widthOut = static_cast<short>(width);
    if (heightOut)
        *heightOut = static_cast<short>(height);
    // Only the width decides the result: a 0 × 5 image gives 0, while a 5 × 0 image gives 1.
    return width != 0 ? 1 : 0;
}

} // namespace

extern "C" {

KVT_DicomImage* _kvAllocEmptyDicomImage(void) {
    // The nothrow new gives null instead of throwing when memory runs out, so callers must check.
    return new (std::nothrow) KVT_DicomImage();
}

KVT_DicomImage* _kvAllocDicomImage(const char* path) {
    return new (std::nothrow) KVT_DicomImage(path);
}

void _kvFreeDicomImage(KVT_DicomImage* image) {
    // Deleting null does nothing, so the result of a failed allocation can be passed here.
    delete image;
}

int _kvLoadFrom(KVT_DicomImage* image, const char* path) {
    // Every function from here on dereferences image, so it must be a live pointer from one of the
    // alloc functions.
    return image->LoadFrom(path);
}

int _kvGetWidth(KVT_DicomImage* image) {
    return image->GetWidth();
}

int _kvGetHeight(KVT_DicomImage* image) {
    return image->GetHeight();
}

int _kvGetNumber(KVT_DicomImage* image) {
    return image->GetNumber();
}

int _kvGetSize(KVT_DicomImage* image, short* width, short* height) {
    // GetWidth and GetHeight are each read once, then narrowed by sizeResult.
    return sizeResult(image->GetWidth(), image->GetHeight(), width, height);
}

unsigned short _kvGetNominalWidth(KVT_DicomImage* image) {
    return image->GetNominalWidth();
}

unsigned short _kvGetNominalHeight(KVT_DicomImage* image) {
    return image->GetNominalHeight();
}

int _kvGetNominalSize(KVT_DicomImage* image, short* width, short* height) {
    return sizeResult(image->GetNominalWidth(), image->GetNominalHeight(), width, height);
}

unsigned short _kvGetDisplayWidth(KVT_DicomImage* image) {
    return image->GetDisplayWidth();
}

unsigned short _kvGetDisplayHeight(KVT_DicomImage* image) {
    return image->GetDisplayHeight();
}

int _kvGetDisplaySize(KVT_DicomImage* image, short* width, short* height) {
    return sizeResult(image->GetDisplayWidth(), image->GetDisplayHeight(), width, height);
}

int _kvIsEncoded(KVT_DicomImage* image) {
    return image->IsEncoded();
}

int _kvIsLossy(KVT_DicomImage* image) {
    return image->IsLossy();
}

double _kvGetFrameTime(KVT_DicomImage* image) {
    return image->GetFrameTime();
}

int _kvGetPhotometricInterpretation(KVT_DicomImage* image, char* dest) {
    // The text goes into dest, and the result is 0 in every case.
    image->GetPhotometricInterpretation(dest);
    return 0;
}

int _kvIsGrayscaleImage(KVT_DicomImage* image) {
    return image->IsGrayscaleImage();
}

int _kvIsRGBImage(KVT_DicomImage* image) {
    return image->IsRGBImage();
}

int _kvIsPaletteImage(KVT_DicomImage* image) {
    return image->IsPaletteImage();
}

int _kvGetBitsPerPixel(KVT_DicomImage* image) {
    return image->GetBitsPerPixel();
}

int _kvGetInformationDataWithElementId(KVT_DicomImage* image, int elementIdType, char* dest) {
    return image->GetInformationData(elementIdType, dest);
}

int _kvGetInformationDataWithGroupElement(KVT_DicomImage* image, int group, int element,
                                          char* dest) {
    // Group and element numbers are cut to 16 bits, so 0x10010 becomes 0x0010.
    return image->GetInformationData(static_cast<unsigned short>(group),
                                     static_cast<unsigned short>(element), dest);
}

void* _kvGetPixelData(KVT_DicomImage* image, int frame) {
    return image->GetPixelData(frame);
}

int _kvUnloadData(KVT_DicomImage* image, int frame) {
    return image->UnloadData(frame);
}

void* _kvGetHDib(KVT_DicomImage* image, int frame) {
    return image->GetHDib(frame);
}

void* _kvGetLinearHDib(KVT_DicomImage* image, int frame) {
    return image->GetLinearHDib(frame);
}

void _kvSetWindowing(KVT_DicomImage* image, long width, long center) {
    image->SetWindowing(width, center);
}

void _kvGetWindowing(KVT_DicomImage* image, long* width, long* center) {
    // width and center are written through, so both pointers must be non-null; the same holds for
    // min and max below.
    image->GetWindowing(*width, *center);
}

void _kvGetPixelBoundaries(KVT_DicomImage* image, long* min, long* max) {
    image->GetPixelBoundaries(*min, *max);
}

void _kvSetDibCompression(KVT_DicomImage* image, int on) {
    image->SetDibCompression(on);
}

int _kvGetDibCompression(KVT_DicomImage* image) {
    return image->GetDibCompression();
}

void _kvSetZoom(KVT_DicomImage* image, double factor, int type) {
    // type is cast straight to ZoomType, so it must be one of that enum's values.
    image->SetZoom(factor, static_cast<ZoomType>(type));
}

void _kvGetZoom(KVT_DicomImage* image, double* factor, int* type) {
    // zoomType starts at ZoomDuplicate before GetZoom gets it by reference, then goes back out as
    // an int.
    ZoomType zoomType = ZoomDuplicate;
    image->GetZoom(*factor, zoomType);
    *type = zoomType;
}

} // extern "C"
