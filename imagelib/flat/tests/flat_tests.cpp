// The flat face as a program without the class face sees it: every function looked up by its
// exported name in libgravon32.so and called on a real DICOM file and its bitmaps.
#include "imagelib/gravon32_flat.h"
#include "imagelib/image/tests/dicomfixture.h"
#include "korva_test_support.h"
#include "platform/bitmap.h"
#include "platform/devicecontext.h"
#include "platform/globalmem.h"
#include "platform/palette.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

using korva::test::TempDir;

// One entry for each function the flat header declares, in alphabetical order, spelled as exported
// with the leading underscore.
const char* const kFlatNames[] = {"_kvAcceptPalettes",
                                  "_kvAllocDicomImage",
                                  "_kvAllocEmptyDicomImage",
                                  "_kvChangeDynPalette",
                                  "_kvChangeRawWindowing",
                                  "_kvCreateDynPalette",
                                  "_kvDrawDib",
                                  "_kvDupDib",
                                  "_kvFreeDicomImage",
                                  "_kvGetBitsPerPixel",
                                  "_kvGetDibCompression",
                                  "_kvGetDibHeight",
                                  "_kvGetDibNumColors",
                                  "_kvGetDibWidth",
                                  "_kvGetDisplayHeight",
                                  "_kvGetDisplaySize",
                                  "_kvGetDisplayWidth",
                                  "_kvGetFrameTime",
                                  "_kvGetHDib",
                                  "_kvGetHeight",
                                  "_kvGetInformationDataWithElementId",
                                  "_kvGetInformationDataWithGroupElement",
                                  "_kvGetJpegQuality",
                                  "_kvGetLinearHDib",
                                  "_kvGetNominalHeight",
                                  "_kvGetNominalSize",
                                  "_kvGetNominalWidth",
                                  "_kvGetNumber",
                                  "_kvGetPhotometricInterpretation",
                                  "_kvGetPixelBoundaries",
                                  "_kvGetPixelData",
                                  "_kvGetSize",
                                  "_kvGetWidth",
                                  "_kvGetWindowing",
                                  "_kvGetZoom",
                                  "_kvIsEncoded",
                                  "_kvIsGrayscaleImage",
                                  "_kvIsLossy",
                                  "_kvIsPaletteImage",
                                  "_kvIsRGBImage",
                                  "_kvLoadFrom",
                                  "_kvMakeBitmap",
                                  "_kvMakeBitmapAndPalette",
                                  "_kvMakeDibPalette",
                                  "_kvPaintDib",
                                  "_kvReadDib",
                                  "_kvReadGif",
                                  "_kvReadJpeg",
                                  "_kvReadTiff",
                                  "_kvSetDibCompression",
                                  "_kvSetJpegQuality",
                                  "_kvSetWindowing",
                                  "_kvSetZoom",
                                  "_kvUnloadData",
                                  "_kvWriteDib",
                                  "_kvWriteGif",
                                  "_kvWriteJpeg",
                                  "_kvWritePict",
                                  "_kvWriteTiff",
                                  "_kvZoomDib"};

// All tests share one library handle, opened once for the suite; each test gets its own temporary
// directory for the files it writes.
class FlatFace : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves every undefined symbol at open, so a library with an unresolved
        // dependency fails here and not at its first call.
        library = dlopen(KORVA_BIN_DIR "/libgravon32.so", RTLD_NOW);
        // dlerror gives the loader's reason for the failure.
        ASSERT_NE(library, nullptr) << dlerror();
    }

    // The exported function of that name, typed as the header declares it.
    template <typename Function> static Function* lookUp(const char* name) {
        // The function type comes from the caller, so a call through the pointer uses the header's
        // signature.
        auto* function = reinterpret_cast<Function*>(dlsym(library, name));
        // A fatal assertion cannot be used in a function that returns a value, so a missing name
        // is recorded and null is returned.
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // A 16-bit CT frame of 8 × 6 stored values 0 to 470, with patient, modality and frame time.
    std::string writeImage() {
        // Stored values 0, 10, … 470, row by row, so the first pixel is 0 and the range read back
        // later is 0 to 470.
        std::vector<std::uint16_t> values;
        for (int i = 0; i < 48; ++i)
            values.push_back(static_cast<std::uint16_t>(i * 10));
        // The tests below read this frame back as 8 wide and 6 high with 16 bits per pixel.
        gravon::test::DicomFixture fixture(6, 8, 16, "MONOCHROME2");
        // Frame Time "40" comes back as 40.0, the patient's name through element id 158, and the
        // modality through group 0008, element 0060.
        fixture.text(DCM_PatientName, "Flat^Face")
            .text(DCM_Modality, "CT")
            .text(DCM_FrameTime, "40")
            .us(DCM_PixelRepresentation, 0)
            .us(DCM_SamplesPerPixel, 1)
            .pixelWords(values);
        // The directory belongs to this test, so tests never see each other's files.
        const std::string path = (dir / "image.dcm").string();
        // The path is returned even when the save fails; the failure is still recorded.
        EXPECT_TRUE(fixture.save(path));
        return path;
    }

    // Set in SetUpTestSuite and shared by every test of the suite.
    static inline void* library = nullptr;
    TempDir dir{"gravon-flat"};
};

// decltype takes the function type from the header's declaration without referring to the symbol,
// and #name gives the string for dlsym, so every call goes through the loaded library.
#define FLAT(name) lookUp<decltype(name)>(#name)

// Checks the name list against the library's exports.
TEST_F(FlatFace, EveryListedNameIsExported) {
    for (const char* name : kFlatNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
}

// Null must be accepted by the free function, and a file that cannot be loaded still gives an
// image with 0 frames.
TEST_F(FlatFace, LifetimeOfImageHandles) {
    auto* freeImage = FLAT(_kvFreeDicomImage);
    freeImage(nullptr);

    // This file is never written, so the load fails, yet an object comes back.
    KVT_DicomImage* missing = FLAT(_kvAllocDicomImage)((dir / "missing.dcm").c_str());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(FLAT(_kvGetNumber)(missing), 0);
    freeImage(missing);

    const std::string path = writeImage();
    KVT_DicomImage* empty = FLAT(_kvAllocEmptyDicomImage)();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(FLAT(_kvGetNumber)(empty), 0);
    // Loading into an empty image returns 1 and gives it the fixture's one frame.
    EXPECT_EQ(FLAT(_kvLoadFrom)(empty, path.c_str()), 1);
    EXPECT_EQ(FLAT(_kvGetNumber)(empty), 1);
    freeImage(empty);
}

TEST_F(FlatFace, AttributesOfAnImage) {
    // The temporary path string lives until the end of this full expression, which is as long as
    // the allocation needs it.
    KVT_DicomImage* image = FLAT(_kvAllocDicomImage)(writeImage().c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(FLAT(_kvGetWidth)(image), 8);
    EXPECT_EQ(FLAT(_kvGetHeight)(image), 6);
    EXPECT_EQ(FLAT(_kvGetNumber)(image), 1);
    // The flat face reports sizes through short pointers, not the class face's unsigned short
    // references.
    short width = 0, height = 0;
    EXPECT_EQ(FLAT(_kvGetSize)(image, &width, &height), 1);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    // With no aspect correction the nominal size equals the stored 8 × 6.
    EXPECT_EQ(FLAT(_kvGetNominalWidth)(image), 8);
    EXPECT_EQ(FLAT(_kvGetNominalHeight)(image), 6);
    EXPECT_EQ(FLAT(_kvGetNominalSize)(image, &width, &height), 1);
    EXPECT_EQ(FLAT(_kvIsEncoded)(image), 0);
    EXPECT_EQ(FLAT(_kvIsLossy)(image), 0);
    EXPECT_DOUBLE_EQ(FLAT(_kvGetFrameTime)(image), 40.0);
    // Prefilled so that a function that writes nothing would show up as "unchanged".
    char text[128] = "unchanged";
    // Returns 0 even when the text was copied.
    EXPECT_EQ(FLAT(_kvGetPhotometricInterpretation)(image, text), 0);
    EXPECT_STREQ(text, "MONOCHROME2");
    EXPECT_EQ(FLAT(_kvIsGrayscaleImage)(image), 1);
    EXPECT_EQ(FLAT(_kvIsRGBImage)(image), 0);
    EXPECT_EQ(FLAT(_kvIsPaletteImage)(image), 0);
    // A grey image reports its bits allocated, 16 here.
    EXPECT_EQ(FLAT(_kvGetBitsPerPixel)(image), 16);
    // 158 is the element id type of the Patient's Name slot.
    EXPECT_EQ(FLAT(_kvGetInformationDataWithElementId)(image, 158, text), 1);
    EXPECT_STREQ(text, "Flat^Face");
    // The group and element pair is mapped to an element id type and then read from the same
    // slots.
    EXPECT_EQ(FLAT(_kvGetInformationDataWithGroupElement)(image, 0x0008, 0x0060, text), 1);
    EXPECT_STREQ(text, "CT");
    FLAT(_kvFreeDicomImage)(image);
}

TEST_F(FlatFace, BitmapsWindowAndZoomOfAnImage) {
    KVT_DicomImage* image = FLAT(_kvAllocDicomImage)(writeImage().c_str());
    ASSERT_NE(image, nullptr);
    // This bitmap belongs to the image and is not freed by the test.
    void* dib = FLAT(_kvGetHDib)(image, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(FLAT(_kvGetDibWidth)(dib), 8);
    EXPECT_EQ(FLAT(_kvGetDibHeight)(dib), 6);
    // A grey frame's display bitmap carries 236 palette colours; the palettes below have the same
    // count.
    EXPECT_EQ(FLAT(_kvGetDibNumColors)(dib), 236);
    EXPECT_NE(FLAT(_kvGetPixelData)(image, 0), nullptr);
    // Returns 1 after the frame's raw image is dropped.
    EXPECT_EQ(FLAT(_kvUnloadData)(image, 0), 1);

    // Set to -1 so that values the function never writes would show up.
    long min = -1, max = -1;
    FLAT(_kvGetPixelBoundaries)(image, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 470);
    // Width 200, center 100, read back unchanged.
    FLAT(_kvSetWindowing)(image, 200, 100);
    long windowWidth = 0, windowCenter = 0;
    FLAT(_kvGetWindowing)(image, &windowWidth, &windowCenter);
    EXPECT_EQ(windowWidth, 200);
    EXPECT_EQ(windowCenter, 100);

    // Unlike the bitmap from _kvGetHDib, this block belongs to the caller and is freed below.
    void* linear = FLAT(_kvGetLinearHDib)(image, 0);
    ASSERT_NE(linear, nullptr);
    // Width 100, center 50, largest stored value 470.
    EXPECT_EQ(FLAT(_kvChangeRawWindowing)(linear, 100, 50, 470), 1);
    platform::globalFree(linear);

    FLAT(_kvSetDibCompression)(image, 0);
    EXPECT_EQ(FLAT(_kvGetDibCompression)(image), 0);
    // Factor 2 with type 1, interpolation; the 8 × 6 image then displays as 16 × 12.
    FLAT(_kvSetZoom)(image, 2.0, 1);
    double factor = 0;
    int type = -1;
    FLAT(_kvGetZoom)(image, &factor, &type);
    EXPECT_DOUBLE_EQ(factor, 2.0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(FLAT(_kvGetDisplayWidth)(image), 16);
    EXPECT_EQ(FLAT(_kvGetDisplayHeight)(image), 12);
    short width = 0, height = 0;
    EXPECT_EQ(FLAT(_kvGetDisplaySize)(image, &width, &height), 1);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 12);
    FLAT(_kvFreeDicomImage)(image);
}

TEST_F(FlatFace, BitmapPalettesAndPainting) {
    KVT_DicomImage* image = FLAT(_kvAllocDicomImage)(writeImage().c_str());
    void* dib = FLAT(_kvGetHDib)(image, 0);
    ASSERT_NE(dib, nullptr);

    // The copy has the same block size as the original; it is zoomed by 2 to 16 wide and freed by
    // the test.
    void* copy = FLAT(_kvDupDib)(dib);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(platform::globalSize(copy), platform::globalSize(dib));
    void* zoomed = FLAT(_kvZoomDib)(copy, 2.0);
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(FLAT(_kvGetDibWidth)(zoomed), 16);

    // After a change the dynamic palette holds the same 236 entries as the bitmap's own palette.
    HPALETTE dynamic = FLAT(_kvCreateDynPalette)();
    ASSERT_NE(dynamic, nullptr);
    FLAT(_kvChangeDynPalette)(dynamic, 100, 50, 470);
    EXPECT_EQ(platform::paletteEntryCount(dynamic), 236u);
    HPALETTE palette = FLAT(_kvMakeDibPalette)(dib);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(platform::paletteEntryCount(palette), 236u);
    // The device bitmap keeps the bitmap's width of 8.
    HBITMAP bitmap = FLAT(_kvMakeBitmap)(dib, palette);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(platform::bitmapImage(bitmap)->width(), 8);

    // Filled red so that any pixel left unpainted stays red.
    QImage canvas(16, 12, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    {
        // The braces end the device context before the canvas pixels are read.
        platform::DeviceContext dc(&canvas, platform::DeviceKind::Memory);
        // A memory device context reports that it takes no palettes.
        EXPECT_EQ(FLAT(_kvAcceptPalettes)(&dc), 0);
        HBITMAP deviceBitmap = nullptr;
        HPALETTE bitmapPalette = nullptr;
        // Both outputs belong to the caller and are deleted at once.
        EXPECT_EQ(FLAT(_kvMakeBitmapAndPalette)(&dc, dib, &deviceBitmap, &bitmapPalette), 1);
        platform::deleteBitmap(deviceBitmap);
        platform::deletePalette(bitmapPalette);
        // The left target copies 8 × 6 unscaled; the right target, 8 × 12 at x = 8, stretches the
        // bitmap to twice its height.
        RECT whole{0, 0, 8, 6};
        RECT left{0, 0, 8, 6};
        RECT right{8, 0, 16, 12};
        EXPECT_EQ(FLAT(_kvDrawDib)(&dc, &left, dib, &whole), 1);
        EXPECT_GT(FLAT(_kvPaintDib)(&dc, &right, dib, &whole, palette), 0);
    }
    // The top-left pixel is stored value 0, black; the bottom-left corner stays red.
    EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    // Row 11 lies below the left target's six rows, so nothing was painted there.
    EXPECT_EQ(canvas.pixel(0, 11) & 0xFFFFFF, 0xFF0000u);
    // The right target covers rows 0 to 11, so its bottom-right pixel was painted.
    EXPECT_NE(canvas.pixel(15, 11) & 0xFFFFFF, 0xFF0000u);

    // The caller-owned objects are released before the image, which owns the display bitmap.
    platform::deleteBitmap(bitmap);
    platform::deletePalette(palette);
    platform::deletePalette(dynamic);
    platform::globalFree(zoomed);
    platform::globalFree(copy);
    FLAT(_kvFreeDicomImage)(image);
}

TEST_F(FlatFace, PictureFilesOfADisplayBitmap) {
    KVT_DicomImage* image = FLAT(_kvAllocDicomImage)(writeImage().c_str());
    void* dib = FLAT(_kvGetHDib)(image, 0);
    ASSERT_NE(dib, nullptr);
    // The quality is process-wide, so it is restored at the end for later tests.
    const int saved = FLAT(_kvGetJpegQuality)();
    FLAT(_kvSetJpegQuality)(90);
    EXPECT_EQ(FLAT(_kvGetJpegQuality)(), 90);

    // Each format is written and, when it has a reader, read back.
    struct Format {
        const char* file;
        int (*write)(HWND, void*, const char*);
        void* (*read)(HWND, const char*);
    };
    const Format formats[] = {
        {"a.bmp", FLAT(_kvWriteDib), FLAT(_kvReadDib)},
        {"a.jpg", FLAT(_kvWriteJpeg), FLAT(_kvReadJpeg)},
        {"a.tif", FLAT(_kvWriteTiff), FLAT(_kvReadTiff)},
        {"a.gif", FLAT(_kvWriteGif), FLAT(_kvReadGif)},
        {"a.pict", FLAT(_kvWritePict), nullptr},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.file);
        const std::string path = (dir / format.file).string();
        // A null window handle is passed.
        ASSERT_EQ(format.write(nullptr, dib, path.c_str()), 1);
        if (!format.read)
            continue;
        // Each reader returns a new block that the caller frees.
        void* read = format.read(nullptr, path.c_str());
        ASSERT_NE(read, nullptr);
        // The size survives the round trip through the file.
        EXPECT_EQ(FLAT(_kvGetDibWidth)(read), 8);
        EXPECT_EQ(FLAT(_kvGetDibHeight)(read), 6);
        platform::globalFree(read);
    }
    FLAT(_kvSetJpegQuality)(saved);
    FLAT(_kvFreeDicomImage)(image);
}

} // namespace
