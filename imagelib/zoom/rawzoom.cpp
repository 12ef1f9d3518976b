/*
 * Zooms raw images and returns a new block in one of two ways. Picking copies, for each output
 * pixel, the source pixel at trunc(position / factor). Interpolation blends the two nearest source
 * rows and columns. kvZoomRawImg and kvZoomRawRGBImg interpolate only when enlarging with
 * `duplicate` 0 and pick otherwise, while the kvInterp entry points always interpolate. A unity
 * factor returns the input pointer itself. On success only the descriptor's width and height are
 * rewritten to the new size. On any failure the result is null and the descriptor is left as it
 * was.
 */
#include "rawzoom.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/zoom/rawimageaccess.h"
#include "imagelib/zoom/zoomfactor.h"
#include "platform/diblayout.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using gravon::RawImageAccess;
using platform::LockedBlock;

namespace {

// Output position i reads source position trunc(i / factor), clamped so that rounding at the
// far edge never leaves the source.
std::vector<unsigned short> sourceTable(unsigned short outLength, unsigned short inLength,
                                        double factor) {
    // For factor 2.5, output 9 reads trunc(3.6) = 3; for factor 0.5, output 3 reads 6. The clamp
    // to inLength - 1 catches any position that lands past the source's last sample.
    std::vector<unsigned short> table(outLength);
    for (unsigned i = 0; i < outLength; ++i) {
        const double source = std::trunc(i / factor);
        table[i] = static_cast<unsigned short>(source < inLength ? source : inLength - 1);
    }
    return table;
}

// Neighbours and weight of one output position for bilinear resampling.
struct Tap {
    unsigned short near;
    unsigned short far;
    double weight; // of `far`
};

std::vector<Tap> bilinearTable(unsigned short outLength, unsigned short inLength, double factor) {
    const std::vector<unsigned short> near = sourceTable(outLength, inLength, factor);
    std::vector<Tap> taps(outLength);
    for (unsigned i = 0; i < outLength; ++i) {
        const unsigned short n = near[i];
        // The fractional part of the exact position. For factor 2.5 and i = 4, the position is
        // 1.6, giving near 1, far 2 and weight 0.6. Where the clamp pulled `near` back, `far`
        // equals `near`, so any weight still yields that sample. A negative weight is floored to
        // 0.
        const double weight = i / factor - n;
        taps[i] = Tap{n, static_cast<unsigned short>(n < inLength - 1 ? n + 1 : n),
                      weight > 0.0 ? weight : 0.0};
    }
    return taps;
}

// Where the resampled image goes: the zoomed size, checked, and its block.
struct ZoomTarget {
    unsigned short width = 0;
    unsigned short height = 0;
    void* block = nullptr;
};

// `caller` names the function in the allocation failure message; null keeps the failure silent.
ZoomTarget allocateTarget(const CRawImgDesc& desc, double factor, std::size_t pixelBytes,
                          const char* caller) {
    ZoomTarget target{kvZoomedLength(desc.width, factor), kvZoomedLength(desc.height, factor)};
    // An empty zoomed size gives an empty target without a message.
    if (target.width == 0 || target.height == 0)
        return {};
    const std::size_t bytes = std::size_t{target.width} * target.height * pixelBytes;
    // Above kMaxDibBytes no allocation is tried; the block stays null and is reported like a
    // failed allocation.
    if (bytes <= platform::kMaxDibBytes)
        target.block = platform::globalAlloc(bytes);
    if (!target.block && caller) {
        gravon::diagnostic(std::string(caller) + "(): Can't allocate " + std::to_string(bytes) +
                           " bytes !");
    }
    if (!target.block)
        return {};
    return target;
}

// Rejects NaN, infinities, zero and negative factors.
bool usableFactor(double factor) {
    return std::isfinite(factor) && factor > 0.0;
}

template <typename Pixel>
void pickPixels(const Pixel* in, unsigned short inWidth, Pixel* out, const ZoomTarget& target,
                double factor, unsigned short inHeight) {
    const std::vector<unsigned short> cols = sourceTable(target.width, inWidth, factor);
    const std::vector<unsigned short> rows = sourceTable(target.height, inHeight, factor);
    for (unsigned y = 0; y < target.height; ++y) {
        Pixel* dest = out + std::size_t{y} * target.width;
        // An enlarged row repeats the one above it: copy it instead of picking it again.
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(dest, dest - target.width, target.width * sizeof(Pixel));
            continue;
        }
        const Pixel* source = in + std::size_t{rows[y]} * inWidth;
        for (unsigned x = 0; x < target.width; ++x)
            dest[x] = source[cols[x]];
    }
}

// One source row interpolated along x for every output column, before the blend along y.
template <typename Sample, int Channels>
void interpolateRow(const Sample* line, const std::vector<Tap>& cols, double* out) {
    for (const Tap& tx : cols) {
        const std::size_t a = std::size_t{tx.near} * Channels;
        const std::size_t b = std::size_t{tx.far} * Channels;
        for (int c = 0; c < Channels; ++c)
            *out++ = (1 - tx.weight) * line[a + c] + tx.weight * line[b + c];
    }
}

// Interleaved samples of `Channels` each, every channel interpolated on its own. An enlarged
// image takes each source row pair for several output rows, so the pass along x is kept for
// the two source rows in use and only the blend along y is done per output row.
template <typename Sample, int Channels>
void interpolatePixels(const Sample* in, unsigned short inWidth, unsigned short inHeight,
                       Sample* out, const ZoomTarget& target, double factor) {
    const std::vector<Tap> cols = bilinearTable(target.width, inWidth, factor);
    const std::vector<Tap> rows = bilinearTable(target.height, inHeight, factor);
    const std::size_t inStride = std::size_t{inWidth} * Channels;
    const std::size_t outStride = std::size_t{target.width} * Channels;
    std::vector<double> upper(outStride), lower(outStride);
    // The source rows whose x-interpolated values sit in `upper` and `lower`; -1 means none yet.
    int upperRow = -1, lowerRow = -1;
    for (unsigned y = 0; y < target.height; ++y) {
        const Tap& ty = rows[y];
        // When the output moves down one source row, the old far row becomes the new near row.
        // Swapping reuses it, so only the new far row is computed: near 3 and far 4 followed by
        // near 4 and far 5 recomputes row 5 alone.
        if (ty.near == lowerRow && ty.near != upperRow) {
            upper.swap(lower);
            std::swap(upperRow, lowerRow);
        }
        if (ty.near != upperRow) {
            interpolateRow<Sample, Channels>(in + ty.near * inStride, cols, upper.data());
            upperRow = ty.near;
        }
        if (ty.far != lowerRow) {
            interpolateRow<Sample, Channels>(in + ty.far * inStride, cols, lower.data());
            lowerRow = ty.far;
        }
        Sample* dest = out + std::size_t{y} * outStride;
        for (std::size_t i = 0; i < outStride; ++i)
            dest[i] = static_cast<Sample>((1 - ty.weight) * upper[i] + ty.weight * lower[i]);
    }
}

// Lets pickPixels copy a pixel's three samples together as one element.
struct Rgb {
    std::uint8_t sample[3];
};

// Only width and height change, so the descriptor now describes the returned block; bits and
// window fields stay as they were.
void* finish(CRawImgDesc* desc, const ZoomTarget& target) {
    desc->width = target.width;
    desc->height = target.height;
    return target.block;
}

void* pickZoom(void* raw, CRawImgDesc* desc, double factor, bool rgb, const char* caller) {
    // RGB pixels take 3 bytes whatever `bits` says; other images take 1 byte at 8 bits and 2
    // otherwise.
    const std::size_t pixelBytes =
        rgb ? gravon::kRgbPixelBytes : gravon::rawSampleBytes(desc->bits);
    RawImageAccess source(raw, *desc, pixelBytes);
    if (!source.valid() || !usableFactor(factor))
        return nullptr;
    const ZoomTarget target = allocateTarget(*desc, factor, pixelBytes, caller);
    if (!target.block)
        return nullptr;
    LockedBlock out(target.block);
    if (rgb)
        pickPixels(reinterpret_cast<const Rgb*>(source.bytes()), desc->width,
                   reinterpret_cast<Rgb*>(out.bytes()), target, factor, desc->height);
    else if (pixelBytes == 1)
        pickPixels(source.bytes(), desc->width, out.bytes(), target, factor, desc->height);
    else
        pickPixels(reinterpret_cast<const std::uint16_t*>(source.bytes()), desc->width,
                   reinterpret_cast<std::uint16_t*>(out.bytes()), target, factor, desc->height);
    return finish(desc, target);
}

void* interpolateZoom(void* raw, CRawImgDesc* desc, double factor, bool rgb) {
    if (!desc)
        return nullptr;
    // A unity factor returns the input pointer itself, before any check of the block, and leaves
    // the descriptor untouched.
    if (kvIsUnityZoom(factor))
        return raw;
    const std::size_t pixelBytes =
        rgb ? gravon::kRgbPixelBytes : gravon::rawSampleBytes(desc->bits);
    RawImageAccess source(raw, *desc, pixelBytes);
    if (!source.valid() || !usableFactor(factor))
        return nullptr;
    // A null caller keeps an allocation failure silent here.
    const ZoomTarget target = allocateTarget(*desc, factor, pixelBytes, nullptr);
    if (!target.block)
        return nullptr;
    LockedBlock out(target.block);
    if (rgb)
        interpolatePixels<std::uint8_t, 3>(source.bytes(), desc->width, desc->height, out.bytes(),
                                           target, factor);
    else if (pixelBytes == 1)
        interpolatePixels<std::uint8_t, 1>(source.bytes(), desc->width, desc->height, out.bytes(),
                                           target, factor);
    else
        interpolatePixels<std::uint16_t, 1>(
            reinterpret_cast<const std::uint16_t*>(source.bytes()), desc->width, desc->height,
            reinterpret_cast<std::uint16_t*>(out.bytes()), target, factor);
    return finish(desc, target);
}

void* zoom(void* raw, CRawImgDesc* desc, double factor, int duplicate, bool rgb,
           const char* caller) {
    if (!desc)
        return nullptr;
    if (kvIsUnityZoom(factor))
        return raw;
    // Factor 2 with `duplicate` 0 interpolates, while factor 2 with `duplicate` 1 picks. Any
    // shrinking factor picks, whatever `duplicate` is.
    if (factor > 1 && duplicate == 0)
        return interpolateZoom(raw, desc, factor, rgb);
    return pickZoom(raw, desc, factor, rgb, caller);
}

} // namespace

void* kvZoomRawImg(void* raw, CRawImgDesc* desc, double factor, int duplicate) {
    return zoom(raw, desc, factor, duplicate, false, "kvZoomRawImg");
}

void* kvZoomRawRGBImg(void* raw, CRawImgDesc* desc, double factor, int duplicate) {
    return zoom(raw, desc, factor, duplicate, true, "kvZoomRawRGBImg");
}

// Interpolates when shrinking too, unlike kvZoomRawImg.
void* kvInterpZoomRawImg(void* raw, CRawImgDesc* desc, double factor) {
    return interpolateZoom(raw, desc, factor, false);
}

void* kvInterpZoomRawRGBImg(void* raw, CRawImgDesc* desc, double factor) {
    return interpolateZoom(raw, desc, factor, true);
}

void* kvOldInterpZoomRawImg(void* raw, CRawImgDesc* desc, double factor) {
    return kvInterpZoomRawImg(raw, desc, factor);
}

void* kvOriginalInterpZoomRawImg(void* raw, CRawImgDesc* desc, double factor) {
    return kvInterpZoomRawImg(raw, desc, factor);
}
