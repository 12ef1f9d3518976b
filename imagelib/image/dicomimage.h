// KVT_DicomImage: one DICOM image file with its display attributes, per-frame raw images loaded
// on demand, a per-frame cache of display bitmaps (PackedDibs), a window and a zoom.
#pragma once

#include "imagelib/rawimage.h"

#include <cstdint>
#include <memory>

// How enlargement is done; any non-zero value acts as ZoomInterpolate.
enum ZoomType : std::int32_t {
    ZoomDuplicate = 0,
    ZoomInterpolate = 1,
};

class DCT_Node;

namespace gravon {
struct EncodedFrameTable;
}

class KVT_DicomImage {
public:
    KVT_DicomImage();
    explicit KVT_DicomImage(const char* fileName);
    ~KVT_DicomImage();
    KVT_DicomImage(const KVT_DicomImage&) = delete;
    KVT_DicomImage& operator=(const KVT_DicomImage&) = delete;

    int LoadFrom(const char* fileName);

    unsigned short GetWidth();
    unsigned short GetHeight();
    int GetSize(unsigned short& width, unsigned short& height);
    unsigned short GetNominalWidth();
    unsigned short GetNominalHeight();
    int GetNominalSize(unsigned short& width, unsigned short& height);
    unsigned short GetNumber();
    int IsEncoded();
    int IsLossy();
    double GetFrameTime();
    void GetPhotometricInterpretation(char* dest);
    int IsGrayscaleImage();
    int IsRGBImage();
    int IsPaletteImage();
    int GetBitsPerPixel();
    int GetInformationData(int elementIdType, char* dest);
    int GetInformationData(unsigned short group, unsigned short element, char* dest);

    void* GetPixelData(int frame);
    int UnloadData(int frame);

    void* GetHDib(int frame);
    void* GetLinearHDib(int frame);
    void SetWindowing(long width, long center);
    void GetWindowing(long& width, long& center);
    void GetPixelBoundaries(long& min, long& max);
    int ForgetDib(int frame);
    void SetDibCompression(int on);
    int GetDibCompression();

    void SetZoom(double factor, ZoomType type);
    void GetZoom(double& factor, ZoomType& type);
    unsigned short GetDisplayWidth();
    unsigned short GetDisplayHeight();
    int GetDisplaySize(unsigned short& width, unsigned short& height);

protected:
    int LoadMonochrome2PixelData(int frame);
    int LoadRGBPixelData(int frame);
    int LoadPalettePixelData(int frame);
    int RescaleMonochrome2PixelData(int frame);
    int InitPaletteData();
    int LoadEncodedPixelData(int frame);
    int LoadRlePixelData(int frame);

    std::int32_t isEncoded;
    std::unique_ptr<std::uint32_t[]> frameOffsets;
    std::int32_t dibCompression;
    char fileName[1024];
    char photometric[64];
    std::uint16_t columns;
    std::uint16_t rows;
    std::uint16_t frameCount;
    double frameTime;
    double rescaleSlope;
    double rescaleIntercept;
    std::int16_t pixelRepresentation;
    std::uint16_t bitsAllocated;
    std::int16_t planarConfiguration;
    std::uint16_t highBit;
    std::int32_t aspectVertical;
    std::int32_t aspectHorizontal;
    char infoText[8][65];
    std::unique_ptr<void*[]> pixelBuffers;
    std::unique_ptr<void*[]> dibs;
    std::int16_t lutEntries;
    std::uint8_t lutBits;
    std::unique_ptr<std::uint16_t[]> redLut;
    std::unique_ptr<std::uint16_t[]> greenLut;
    std::unique_ptr<std::uint16_t[]> blueLut;
    char transferSyntax[128];
    double zoom;
    ZoomType zoomType;
    std::int32_t windowWidth;
    std::int32_t windowCenter;
    std::int32_t pixelMin;
    std::int32_t pixelMax;
    std::int32_t invert;

private:
    // The range and default window of a kept raw image, remembered so that a window change
    // does not scan its pixels again; forgotten whenever the raw image is replaced or freed.
    struct FrameRange {
        bool known;
        std::int32_t minValue;
        std::int32_t maxValue;
        std::int32_t windowWidth;
        std::int32_t windowCenter;
    };
    std::unique_ptr<FrameRange[]> frameRanges;
    // Encapsulated pixel data: where each frame lies in the file; null for native pixel data.
    std::unique_ptr<gravon::EncodedFrameTable> encodedFrames;

    void Reset();
    void ReleaseAll();
    bool IsFrameInRange(int frame) const;
    // Sets isEncoded and keeps where each frame of `pixelData` lies in the file.
    void LocateEncodedFrames(const DCT_Node& pixelData);
    static bool IsDibHandle(void* slot);
    static void ReportOutOfRange(const char* message, int frame);
    // Frees the frame's raw image and puts `block` (or null) in its place.
    void StoreRawFrame(int frame, void* block);
    void FreeAllPixelBuffers();
    void ForgetAllDibs();
    // Loads the frame by its class and converts grey frames to stored values; 1 when loaded.
    int LoadRawFrame(int frame);
    // Turns the frame's colour samples deeper than 8 bits (little-endian words, interleaved)
    // into the raw image's 8-bit triplets; 1 when the frame holds triplets afterwards.
    int NarrowColourFrame(int frame);
    CRawImgDesc DescribeFreshRawFrame() const;
    // kvMakeWidthLevel on the frame's raw image, or what it gave for the same raw image before.
    void MeasureRawFrame(int frame, CRawImgDesc& desc, bool fresh);
    bool DescribeKeptRawFrame(int frame, CRawImgDesc& desc) const;
    // Loads the raw image when absent (`fresh`), and describes it; 0 when it cannot be had.
    int PrepareRawFrame(int frame, CRawImgDesc& desc, bool& fresh);
    // Resamples a fresh raw image to the current zoom; on failure the raw image is dropped.
    int ZoomFreshRawFrame(int frame, CRawImgDesc& desc);
    void* MakeDib(int frame, CRawImgDesc& desc);
    // Replaces the bitmap by its copy stretched for non-square pixels (null on failure).
    void* CorrectAspect(void* dib) const;
    void* CompressDib(void* dib);
    bool HasUsablePalette() const;
};
