// Display bitmaps of KVT_DicomImage: the per-frame cache, the window, the linear bitmap of the
// window drag, aspect correction and the optional compression of cached bitmaps.
#include "imagelib/image/dicomimage.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/display/rawdib.h"
#include "imagelib/display/windowing.h"
#include "imagelib/image/imagegeometry.h"
#include "imagelib/image/photometric.h"
#include "imagelib/zoom/dibzoom.h"
#include "imagelib/zoom/rawzoom.h"
#include "imagelib/zoom/zoomfactor.h"
#include "platform/globalmem.h"
#include "platform/lockedblock.h"

#include <string>

namespace {

// The bitmap slot of a frame that could not be loaded; never dereferenced or freed.
void* const failedDib = reinterpret_cast<void*>(std::intptr_t(-1));

// Passed as the level count to every grey bitmap, both the windowed one of GetHDib and the linear
// one of GetLinearHDib.
constexpr unsigned short greyLevels = 236;

} // namespace

// True only for a bitmap that was actually made: null means not tried yet, failedDib means an
// attempt failed and GetHDib will not retry it.
bool KVT_DicomImage::IsDibHandle(void* slot) {
    return slot && slot != failedDib;
}

void KVT_DicomImage::ReportOutOfRange(const char* message, int frame) {
    gravon::diagnostic(message + std::to_string(frame));
}

// Frees each cached bitmap and sets every slot to null, so frames that failed before are tried
// again; raw images stay held. Does nothing until the slot array exists.
void KVT_DicomImage::ForgetAllDibs() {
    if (!dibs)
        return;
    for (int frame = 0; frame < int(frameCount); ++frame) {
        if (IsDibHandle(dibs[frame]))
            platform::globalFree(dibs[frame]);
        dibs[frame] = nullptr;
    }
}

// Describes a just-loaded raw frame at its stored size; range and window stay zero until
// MeasureRawFrame fills them.
CRawImgDesc KVT_DicomImage::DescribeFreshRawFrame() const {
    CRawImgDesc desc{};
    desc.width = columns;
    desc.height = rows;
    desc.bits = bitsAllocated;
    desc.invert = invert;
    return desc;
}

// Takes the range and the default window from the per-frame cache when it is known, and otherwise
// measures the pixels.
void KVT_DicomImage::MeasureRawFrame(int frame, CRawImgDesc& desc, bool fresh) {
    FrameRange& range = frameRanges[frame];
    if (range.known) {
        desc.minValue = range.minValue;
        desc.maxValue = range.maxValue;
        desc.windowWidth = range.windowWidth;
        desc.windowCenter = range.windowCenter;
        return;
    }
    // StoreRawFrame clears range.known, so any replaced raw image is measured again on its next
    // use.
    kvMakeWidthLevel(pixelBuffers[frame], &desc);
    // A fresh raw image is measured before it is zoomed: only one that stays as it is counts.
    if (!fresh || kvIsUnityZoom(zoom))
        range = {true, desc.minValue, desc.maxValue, desc.windowWidth, desc.windowCenter};
}

// Fails when the buffer cannot be locked or holds fewer samples than the zoomed size: a 200x150
// zoomed 16-bit grey frame needs at least 60000 bytes.
bool KVT_DicomImage::DescribeKeptRawFrame(int frame, CRawImgDesc& desc) const {
    // A kept raw image is already at the current zoom.
    desc = DescribeFreshRawFrame();
    desc.width = kvZoomedLength(columns, zoom);
    desc.height = kvZoomedLength(rows, zoom);
    // RGB raw images hold 8-bit triplets after NarrowColourFrame, so they take 3 bytes per pixel
    // whatever bitsAllocated is.
    std::size_t sampleBytes =
        gravon::classifyPhotometric(photometric) == gravon::PhotometricClass::Rgb ? 3
        : bitsAllocated == 8                                                      ? 1
                                                                                  : 2;
    platform::LockedBlock raw(pixelBuffers[frame]);
    return raw && raw.size() / sampleBytes >= std::size_t(desc.width) * desc.height;
}

// At unity zoom it returns 1 and does nothing. Otherwise the zoomed image replaces the frame's raw
// image, and the result is 0 only when zooming gave null.
int KVT_DicomImage::ZoomFreshRawFrame(int frame, CRawImgDesc& desc) {
    if (kvIsUnityZoom(zoom))
        return 1;
    void* raw = pixelBuffers[frame];
    // Passed as an int flag that is non-zero only for ZoomDuplicate.
    int duplicate = zoomType == ZoomDuplicate;
    void* zoomed = gravon::classifyPhotometric(photometric) == gravon::PhotometricClass::Rgb
                       ? kvZoomRawRGBImg(raw, &desc, zoom, duplicate)
                       : kvZoomRawImg(raw, &desc, zoom, duplicate);
    // A null result differs from raw, so it is stored too: the unzoomed image is freed and the
    // next request reloads the frame.
    if (zoomed != raw)
        StoreRawFrame(frame, zoomed);
    return zoomed != nullptr;
}

// With no raw image held, it loads the frame and sets fresh, describing it unzoomed so the caller
// can measure it and then zoom it. A kept image is described at the current zoom and checked
// against its buffer.
int KVT_DicomImage::PrepareRawFrame(int frame, CRawImgDesc& desc, bool& fresh) {
    fresh = !pixelBuffers[frame];
    if (fresh) {
        if (!LoadRawFrame(frame))
            return 0;
        desc = DescribeFreshRawFrame();
        return 1;
    }
    return DescribeKeptRawFrame(frame, desc);
}

// Takes ownership of dib: when the pixel sides differ, dib is freed and the stretched copy is
// returned. Vertical 1, horizontal 2 gives ratio 2 and factors (2.0, 1.0); vertical 2, horizontal
// 1 gives ratio 0.5 and factors (1.0, 2.0).
void* KVT_DicomImage::CorrectAspect(void* dib) const {
    if (aspectVertical == aspectHorizontal)
        return dib;
    double ratio = double(aspectHorizontal) / double(aspectVertical);
    void* corrected = aspectVertical < aspectHorizontal ? kvDuplicateZoomDib(dib, ratio, 1.0)
                                                        : kvDuplicateZoomDib(dib, 1.0, 1.0 / ratio);
    platform::globalFree(dib);
    return corrected;
}

// Returns null for the None class; palette bitmaps also take the three lookup tables and the
// descriptor's entry count and bit depth.
void* KVT_DicomImage::MakeDib(int frame, CRawImgDesc& desc) {
    void* raw = pixelBuffers[frame];
    switch (gravon::classifyPhotometric(photometric)) {
    case gravon::PhotometricClass::Grey:
        return kvMakeDibFromRawImg(raw, &desc, greyLevels);
    case gravon::PhotometricClass::Rgb:
        return kvMakeDibFromRawRGBImg(raw, &desc);
    case gravon::PhotometricClass::Palette:
        return kvMakeDibFromRawPaletteImg(raw, &desc, redLut.get(), greenLut.get(), blueLut.get(),
                                          std::uint16_t(lutEntries), lutBits);
    case gravon::PhotometricClass::None:
        break;
    }
    return nullptr;
}

// Returns the frame's cached bitmap, or builds it on first request: get the raw image, measure and
// window grey frames, zoom a fresh one, build, correct the aspect and compress if set. Any failure
// is cached as failedDib, so later calls return null at once until a forget call clears the slot.
void* KVT_DicomImage::GetHDib(int frame) {
    if (!IsFrameInRange(frame)) {
        ReportOutOfRange("KVT_DicomImage::GetHDib: index out of range: ", frame);
        return nullptr;
    }
    if (dibs[frame] == failedDib)
        return nullptr;
    if (dibs[frame])
        return dibs[frame];
    gravon::PhotometricClass frameClass = gravon::classifyPhotometric(photometric);
    if (frameClass == gravon::PhotometricClass::None)
        return nullptr;
    void* dib = nullptr;
    CRawImgDesc desc{};
    bool fresh = false;
    // A palette frame is built only when HasUsablePalette accepts the tables for this depth.
    bool usable = frameClass != gravon::PhotometricClass::Palette || HasUsablePalette();
    if (usable && PrepareRawFrame(frame, desc, fresh)) {
        if (frameClass == gravon::PhotometricClass::Grey) {
            MeasureRawFrame(frame, desc, fresh);
            // A window of 0 and 0 means none is set, so the measured default is adopted and then
            // applied to later frames as well; any other window overrides the measured one.
            if (windowWidth == 0 && windowCenter == 0) {
                windowWidth = desc.windowWidth;
                windowCenter = desc.windowCenter;
            } else {
                desc.windowWidth = windowWidth;
                desc.windowCenter = windowCenter;
            }
            // Holds the range of the last grey frame built, which GetLinearHDib and
            // GetPixelBoundaries read.
            pixelMax = desc.maxValue;
            pixelMin = desc.minValue;
        }
        // A kept raw image is already zoomed; a fresh one is zoomed here, after it was measured at
        // its stored size.
        if (!fresh || ZoomFreshRawFrame(frame, desc))
            dib = MakeDib(frame, desc);
    }
    if (dib)
        dib = CorrectAspect(dib);
    if (dib && dibCompression)
        dib = CompressDib(dib);
    // Caching the failure keeps a broken frame from being loaded again on every call.
    dibs[frame] = dib ? dib : failedDib;
    return dib;
}

// Builds an uncached grey bitmap windowed over 0..pixelMax, using the range recorded by the last
// grey GetHDib. For example, pixelMax 4095 gives width 4095 and center 2047. Each call makes a new
// bitmap.
void* KVT_DicomImage::GetLinearHDib(int frame) {
    if (!IsGrayscaleImage()) {
        gravon::diagnostic("KVT_DicomImage::GetLinearHDib: Image is not Grayscale");
        return nullptr;
    }
    if (!IsFrameInRange(frame)) {
        ReportOutOfRange("KVT_DicomImage::GetLinearHDib: index out of range: ", frame);
        return nullptr;
    }
    CRawImgDesc desc{};
    bool fresh = false;
    // The frame's range is not measured here; only pixelMax sets the window.
    if (!PrepareRawFrame(frame, desc, fresh))
        return nullptr;
    desc.windowWidth = pixelMax;
    desc.windowCenter = pixelMax / 2;
    if (fresh && !ZoomFreshRawFrame(frame, desc))
        return nullptr;
    void* dib = kvMakeDibFromRawImg(pixelBuffers[frame], &desc, greyLevels);
    return dib ? CorrectAspect(dib) : nullptr;
}

// The values are cut to 32 bits, and every cached bitmap is dropped so the next GetHDib uses the
// new window; 0 and 0 bring back the measured default.
void KVT_DicomImage::SetWindowing(long width, long center) {
    windowWidth = std::int32_t(width);
    windowCenter = std::int32_t(center);
    ForgetAllDibs();
}

void KVT_DicomImage::GetWindowing(long& width, long& center) {
    width = windowWidth;
    center = windowCenter;
}

void KVT_DicomImage::GetPixelBoundaries(long& min, long& max) {
    min = pixelMin;
    max = pixelMax;
}

// Returns 1 for any frame in range, even before the slot array exists; a failed slot is cleared
// too, so the frame is tried again.
int KVT_DicomImage::ForgetDib(int frame) {
    if (frame < 0 || frame >= int(frameCount))
        return 0;
    if (dibs) {
        if (IsDibHandle(dibs[frame]))
            platform::globalFree(dibs[frame]);
        dibs[frame] = nullptr;
    }
    return 1;
}

// A change drops every cached bitmap so that old and new forms are never mixed; setting the
// current value keeps them.
void KVT_DicomImage::SetDibCompression(int on) {
    if (on == dibCompression)
        return;
    ForgetAllDibs();
    dibCompression = on;
}

int KVT_DicomImage::GetDibCompression() {
    return dibCompression;
}
