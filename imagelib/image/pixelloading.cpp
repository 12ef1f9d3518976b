// Loading of native (uncompressed) frames into raw images: grey, RGB and palette layouts, the
// stored-value conversion of grey frames, the narrowing of deep colour frames (native or
// decoded) to the raw image's 8-bit triplets, and the per-frame raw image accessors.
#include "imagelib/image/dicomimage.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/image/datasetfile.h"
#include "imagelib/image/photometric.h"
#include "imagelib/image/pixelmodel.h"
#include "platform/globalmem.h"
#include "platform/lockedblock.h"

#include <climits>
#include <string>

namespace {

// Lets readFrameForStep choose its message; NoDataSet is the default and is never reported.
enum class ReadStatus { Loaded, NoDataSet, NoPixelData, ShortPixelData, OutOfMemory };

struct FrameRead {
    ReadStatus status = ReadStatus::NoDataSet;
    void* block = nullptr;
};

// Reads frame `frame` of the file's native Pixel Data, `bytes` (non-zero) bytes, into a new
// block. Nothing is allocated unless the value holds the whole frame.
FrameRead readNativeFrame(const char* path, int frame, std::size_t bytes) {
    FrameRead read;
    gravon::DataSetFile dataSet(path, dcOpenEverything);
    if (!dataSet)
        return read;
    const DCT_Node* pixelData = dataSet.find(0x7FE0, 0x0010);
    if (!pixelData) {
        read.status = ReadStatus::NoPixelData;
        return read;
    }
    // Frames past the end are rejected: a value of 1000000 bytes with 262144-byte frames holds
    // only frames 0..2, since 1000000 / 262144 = 3.
    if (bytes == 0 || bytes > UINT_MAX || pixelData->IsEncodedPixelData() ||
        std::size_t(pixelData->valueLength) / bytes <= std::size_t(frame)) {
        read.status = ReadStatus::ShortPixelData;
        return read;
    }
    read.block = platform::globalAlloc(bytes);
    if (!read.block) {
        read.status = ReadStatus::OutOfMemory;
        return read;
    }
    // The locked view is released at the end of the inner block, before the block is freed or
    // returned.
    bool copied;
    {
        platform::LockedBlock target(read.block);
        copied = pixelData->GetPixelData(frame, unsigned(bytes), target.bytes()) == int(bytes);
    }
    // A partial copy frees the block, so the caller gets either a whole frame or nothing.
    if (!copied) {
        platform::globalFree(read.block);
        read.block = nullptr;
        read.status = ReadStatus::ShortPixelData;
        return read;
    }
    read.status = ReadStatus::Loaded;
    return read;
}

// Reads one frame for the load step `step`, writing the step's messages; null on failure.
void* readFrameForStep(const char* path, int frame, std::size_t bytes, const char* step,
                       bool reportMissingPixelData) {
    if (bytes == 0)
        return nullptr;
    FrameRead read = readNativeFrame(path, frame, bytes);
    std::string prefix = std::string(step) + " () : ";
    // A missing Pixel Data element is reported only when the caller asks; a file that fails to
    // open is never reported.
    if (read.status == ReadStatus::NoPixelData && reportMissingPixelData)
        gravon::diagnostic(prefix + "PixelData not found");
    else if (read.status == ReadStatus::OutOfMemory)
        gravon::diagnostic(prefix + "Out of Memory");
    else if (read.status == ReadStatus::ShortPixelData)
        gravon::diagnostic(prefix + "PixelData shorter than the frame");
    return read.block;
}

// Grey and palette frames are held as bytes or 16-bit words; any other depth has no layout.
bool isGreyOrPaletteDepth(std::uint16_t bitsAllocated) {
    return bitsAllocated == 8 || bitsAllocated == 16;
}

} // namespace

// Each frame goes through StoreRawFrame, which also marks its range unknown; cached bitmaps are
// kept.
void KVT_DicomImage::FreeAllPixelBuffers() {
    if (!pixelBuffers)
        return;
    for (int frame = 0; frame < int(frameCount); ++frame)
        StoreRawFrame(frame, nullptr);
}

// Every replacement of a raw image goes through here: the old block is freed and the range cache
// is invalidated, so MeasureRawFrame measures again.
void KVT_DicomImage::StoreRawFrame(int frame, void* block) {
    platform::globalFree(pixelBuffers[frame]);
    pixelBuffers[frame] = block;
    frameRanges[frame].known = false;
}

int KVT_DicomImage::LoadMonochrome2PixelData(int frame) {
    if (!IsFrameInRange(frame) || !isGreyOrPaletteDepth(bitsAllocated))
        return 0;
    // A 512x512 16-bit frame gives 512 * 2 * 512 = 524288 bytes.
    std::size_t bytes = std::size_t(rows) * (bitsAllocated / 8) * columns;
    void* block = readFrameForStep(fileName, frame, bytes, "LoadMonochrome2PixelData", false);
    if (!block)
        return 0;
    StoreRawFrame(frame, block);
    return 1;
}

int KVT_DicomImage::LoadPalettePixelData(int frame) {
    if (!IsFrameInRange(frame) || !isGreyOrPaletteDepth(bitsAllocated))
        return 0;
    std::size_t bytes = std::size_t(rows) * (bitsAllocated / 8) * columns;
    void* block = readFrameForStep(fileName, frame, bytes, "LoadPalettePixelData", true);
    if (!block)
        return 0;
    StoreRawFrame(frame, block);
    return 1;
}

int KVT_DicomImage::LoadRGBPixelData(int frame) {
    if (!IsFrameInRange(frame) || !isGreyOrPaletteDepth(bitsAllocated))
        return 0;
    std::size_t pixelCount = std::size_t(rows) * columns;
    std::size_t sampleBytes = bitsAllocated / 8;
    // Three samples per pixel: a 256x256 8-bit frame gives 196608 bytes.
    std::size_t bytes = std::size_t(columns) * sampleBytes * rows * 3;
    const char* step = planarConfiguration ? "LoadRGBPixelData [Planar]" : "LoadRGBPixelData";
    void* block = readFrameForStep(fileName, frame, bytes, step, false);
    if (!block)
        return 0;
    // Pixel-interleaved data is kept as read; planar data is rearranged into a second block.
    if (!planarConfiguration) {
        StoreRawFrame(frame, block);
        return 1;
    }
    void* interleaved = platform::globalAlloc(bytes);
    if (!interleaved) {
        platform::globalFree(block);
        gravon::diagnostic("LoadRGBPixelData [Planar] () : Out of Memory");
        return 0;
    }
    {
        platform::LockedBlock planar(block);
        platform::LockedBlock target(interleaved);
        // Converts the planar layout to interleaved samples of the same width.
        gravon::interleavePlanarRgb(planar.bytes(), target.bytes(), pixelCount, sampleBytes);
    }
    platform::globalFree(block);
    StoreRawFrame(frame, interleaved);
    return 1;
}

// 8-bit frames are already triplets. Wider samples are narrowed into a new block of one byte each,
// with highBit + 1 significant bits; a 100x100 frame needs 30000 samples and at least 60000 wide
// bytes.
int KVT_DicomImage::NarrowColourFrame(int frame) {
    if (bitsAllocated == 8)
        return 1;
    const std::size_t samples = std::size_t(rows) * columns * 3;
    void* narrow = platform::globalAlloc(samples);
    if (!narrow)
        gravon::diagnostic("LoadRGBPixelData () : Out of Memory");
    bool narrowed = false;
    if (narrow) {
        platform::LockedBlock wide(pixelBuffers[frame]);
        platform::LockedBlock target(narrow);
        // Narrowing goes ahead only if the wide buffer holds two bytes for each of the samples.
        narrowed = wide && target && wide.size() / 2 >= samples;
        if (narrowed)
            gravon::narrowColourSamples(wide.bytes(), target.bytes(), samples, highBit + 1);
    }
    if (!narrowed) {
        platform::globalFree(narrow);
        narrow = nullptr;
    }
    // The wide samples are no raw image: the frame keeps the triplets or nothing.
    StoreRawFrame(frame, narrow);
    return narrowed;
}

// Converts grey samples in place with the rule built from the frame's attributes; it fails when
// the buffer holds fewer than rows * columns samples.
int KVT_DicomImage::RescaleMonochrome2PixelData(int frame) {
    if (!IsFrameInRange(frame) || !pixelBuffers[frame])
        return 0;
    std::size_t pixelCount = std::size_t(rows) * columns;
    std::size_t sampleBytes = bitsAllocated > 8 ? 2 : 1;
    platform::LockedBlock raw(pixelBuffers[frame]);
    if (!raw || raw.size() / sampleBytes < pixelCount)
        return 0;
    gravon::StoredValueRule rule;
    rule.bitsAllocated = bitsAllocated;
    rule.highBit = highBit;
    rule.pixelRepresentation = pixelRepresentation;
    rule.rescaleSlope = rescaleSlope;
    rule.rescaleIntercept = rescaleIntercept;
    gravon::convertToStoredValues(raw.bytes(), pixelCount, rule);
    return 1;
}

// The loader is chosen by encoding first and then by class. Encoded frames are narrowed only when
// they are RGB and are never rescaled; native grey frames are rescaled after loading.
int KVT_DicomImage::LoadRawFrame(int frame) {
    const gravon::PhotometricClass frameClass = gravon::classifyPhotometric(photometric);
    if (isEncoded)
        return LoadEncodedPixelData(frame) &&
               (frameClass != gravon::PhotometricClass::Rgb || NarrowColourFrame(frame));
    switch (frameClass) {
    case gravon::PhotometricClass::Grey:
        return LoadMonochrome2PixelData(frame) && RescaleMonochrome2PixelData(frame);
    case gravon::PhotometricClass::Rgb:
        return LoadRGBPixelData(frame) && NarrowColourFrame(frame);
    case gravon::PhotometricClass::Palette:
        return LoadPalettePixelData(frame);
    case gravon::PhotometricClass::None:
        break;
    }
    return 0;
}

// Returns the held raw image. Without one and without a cached bitmap, GetHDib builds the bitmap
// and loads the raw image along the way; for a failed slot GetHDib returns at once and the result
// is null.
void* KVT_DicomImage::GetPixelData(int frame) {
    if (!IsFrameInRange(frame)) {
        ReportOutOfRange("KVT_DicomImage::GetHDib: index out of range: ", frame);
        return nullptr;
    }
    if (pixelBuffers[frame])
        return pixelBuffers[frame];
    if (!IsDibHandle(dibs[frame])) {
        GetHDib(frame);
        return pixelBuffers[frame];
    }
    // The bitmap is cached but its raw image was unloaded: load it again without remaking it.
    if (LoadRawFrame(frame)) {
        CRawImgDesc desc = DescribeFreshRawFrame();
        // Zoomed to the current zoom so that the image matches what DescribeKeptRawFrame later
        // expects.
        ZoomFreshRawFrame(frame, desc);
    }
    return pixelBuffers[frame];
}

// Frees only the raw image; the cached bitmap stays, and GetPixelData reloads the image without
// remaking it.
int KVT_DicomImage::UnloadData(int frame) {
    if (!IsFrameInRange(frame))
        return 0;
    StoreRawFrame(frame, nullptr);
    return 1;
}
