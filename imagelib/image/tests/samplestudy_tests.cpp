// The image object on the generated sample study, cross-checked with DCMTK's own image access:
// stored values of grey frames against DicomImage's modality values, RGB raw images against its
// output, palette indices against the raw Pixel Data and palette bitmaps against its colours.
#include "imagelib/image/dicomimage.h"
#include "korva_test_support.h"
#include "packeddibview.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gravon::test {
namespace {

// The modality values DicomImage holds for one frame, whatever integer type it chose.
template <typename T> std::vector<double> widened(const void* data, unsigned long count) {
    // Reads the buffer as `count` values of T and widens each to double; every 8, 16 or 32-bit
    // integer fits a double exactly, so no value is rounded.
    const T* values = static_cast<const T*>(data);
    return std::vector<double>(values, values + count);
}

// Dispatches on the integer type DCMTK chose for the frame; a representation not listed yields an
// empty vector, which then fails the size comparison in checkGrey unless our frame is empty too.
std::vector<double> modalityValues(const DiPixel& pixels) {
    const void* data = pixels.getData();
    unsigned long count = pixels.getCount();
    switch (pixels.getRepresentation()) {
    case EPR_Uint8:
        return widened<Uint8>(data, count);
    case EPR_Sint8:
        return widened<Sint8>(data, count);
    case EPR_Uint16:
        return widened<Uint16>(data, count);
    case EPR_Sint16:
        return widened<Sint16>(data, count);
    case EPR_Uint32:
        return widened<Uint32>(data, count);
    case EPR_Sint32:
        return widened<Sint32>(data, count);
    }
    return {};
}

// Facts read straight from the dataset with DCMTK's data layer, apart from the image object, used
// to predict stored values and to label the kind of file.
struct SampleFile {
    std::filesystem::path path;
    bool hasRescaleIntercept = false;
    bool isSigned = false; // Pixel Representation 1
    bool planar = false;
    std::vector<std::uint8_t> pixelData; // palette images: the raw Pixel Data value
};

// When the file cannot be loaded, only `path` is set: every flag stays false and pixelData stays
// empty, so a palette check on it fails at its size assertion.
SampleFile describe(const std::filesystem::path& path) {
    SampleFile file;
    file.path = path;
    DcmFileFormat format;
    if (format.loadFile(path.c_str()).bad())
        return file;
    DcmDataset* dataSet = format.getDataset();
    file.hasRescaleIntercept = dataSet->tagExists(DCM_RescaleIntercept);
    Uint16 representation = 0;
    // Counts as signed only when the tag is present and equal to 1; a missing tag reads as
    // unsigned.
    file.isSigned = dataSet->findAndGetUint16(DCM_PixelRepresentation, representation).good() &&
                    representation == 1;
    Uint16 configuration = 0;
    file.planar = dataSet->findAndGetUint16(DCM_PlanarConfiguration, configuration).good() &&
                  configuration != 0;
    const Uint8* bytes = nullptr;
    unsigned long length = 0;
    // Keeps Pixel Data only when it can be read as a byte array; checkPalette finds frame n at
    // byte n × width × height of it.
    if (dataSet->findAndGetUint8Array(DCM_PixelData, bytes, &length).good() && bytes)
        file.pixelData.assign(bytes, bytes + length);
    return file;
}

// Our stored value for DCMTK's modality value: rescaled values are raised by 1024 (the default
// intercept of -1024 cancels that for files without rescale), negative results become 0.
double expectedStoredValue(double modalityValue, const SampleFile& file, int bitsAllocated) {
    // At 8 bits no offset is applied, only negatives clamp to 0. At 16 bits with a rescale
    // intercept, a modality value of -1000 gives -1000 + 1024 = 24, and -2000 gives -976, which
    // clamps to 0. Without the tag, values pass unchanged apart from the clamp.
    if (bitsAllocated <= 8)
        return modalityValue < 0 ? 0 : modalityValue;
    double stored = std::trunc(modalityValue + (file.hasRescaleIntercept ? 1024.0 : 0.0));
    return stored < 0 ? 0 : stored;
}

// Uses the same 8-bit threshold as expectedStoredValue, reading bytes at up to 8 bits and 16-bit
// words above, so both vectors hold one entry per pixel.
std::vector<double> ourGreyValues(void* raw, int bitsAllocated) {
    std::vector<double> values;
    if (bitsAllocated <= 8) {
        for (std::uint8_t byte : blockBytes(raw))
            values.push_back(byte);
    } else {
        for (std::uint16_t word : blockWords(raw))
            values.push_back(word);
    }
    return values;
}

// SetUp gathers the files, each crossCheck adds the label of the file it checked to `kinds`, and
// the test then requires every expected label to be present.
class SampleStudyImages : public ::testing::Test {
protected:
    void SetUp() override {
        // The build's sample study folder; the test's environment does not carry it.
        files = korva::test::dicomFilesBelow(KORVA_SAMPLE_DIR);
        ASSERT_FALSE(files.empty()) << "no sample study at " << KORVA_SAMPLE_DIR;
    }

    // Checks one native file frame by frame and records the kind of file it was.
    void crossCheck(const std::filesystem::path& path) {
        // Encoded files return here without being checked or labelled, so they add nothing to
        // `kinds`.
        KVT_DicomImage ours(path.c_str());
        if (ours.IsEncoded())
            return;
        SampleFile file = describe(path);
        char photometric[64];
        ours.GetPhotometricInterpretation(photometric);
        int bitsAllocated = ours.GetBitsPerPixel();
        for (int frame = 0; frame < ours.GetNumber(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // Flags 0, first frame `frame`, frame count 1: only this frame is loaded, so the
            // intermediate data and output read below belong to it.
            DicomImage theirs(path.c_str(), 0, frame, 1);
            ASSERT_EQ(theirs.getStatus(), EIS_Normal) << DicomImage::getString(theirs.getStatus());
            ASSERT_EQ(ours.GetWidth(), theirs.getWidth());
            ASSERT_EQ(ours.GetHeight(), theirs.getHeight());
            ASSERT_EQ(ours.GetNumber(), theirs.getNumberOfFrames());
            if (ours.IsGrayscaleImage())
                checkGrey(ours, theirs, file, frame, bitsAllocated);
            else if (ours.IsRGBImage())
                checkRgb(ours, theirs, frame);
            else if (ours.IsPaletteImage())
                checkPalette(ours, theirs, file, frame);
            else
                ADD_FAILURE() << "no display class for " << photometric;
            ours.UnloadData(frame);
            ours.ForgetDib(frame);
        }
        // Labels look like "MONOCHROME2 16 rescaled signed". Palette files get only photometric
        // and depth, for example "PALETTE 8". A fatal assertion above returns before this point,
        // so its file is not labelled.
        std::string kind = std::string(photometric) + " " + std::to_string(bitsAllocated);
        if (ours.IsGrayscaleImage() && bitsAllocated > 8)
            kind += file.hasRescaleIntercept ? " rescaled" : " plain";
        if (ours.IsGrayscaleImage())
            kind += file.isSigned ? " signed" : " unsigned";
        if (ours.IsRGBImage())
            kind += file.planar ? " planar" : " interleaved";
        kinds.insert(kind);
    }

    void checkGrey(KVT_DicomImage& ours, DicomImage& theirs, const SampleFile& file, int frame,
                   int bitsAllocated) {
        // The intermediate data holds DCMTK's pixel values after the modality transform, before
        // any window is applied.
        const DiPixel* inter = theirs.getInterData();
        ASSERT_NE(inter, nullptr);
        std::vector<double> expected = modalityValues(*inter);
        for (double& value : expected)
            value = expectedStoredValue(value, file, bitsAllocated);
        std::vector<double> actual = ourGreyValues(ours.GetPixelData(frame), bitsAllocated);
        ASSERT_EQ(actual.size(), expected.size());
        // Sizes are equal by the assertion above, so `expected` is long enough; gtest builds the
        // streamed message only on failure, so end() is never dereferenced.
        auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
        EXPECT_TRUE(mismatch.first == actual.end())
            << "pixel " << (mismatch.first - actual.begin()) << ": ours " << *mismatch.first
            << ", DCMTK " << *mismatch.second;
        // The expected bounds are the minimum and maximum of the predicted stored values after
        // clamping, so negative modality values count as 0 here.
        if (bitsAllocated > 8 && !expected.empty()) {
            // The default window of the first bitmap spans exactly the frame's stored range.
            auto [low, high] = std::minmax_element(expected.begin(), expected.end());
            ASSERT_NE(ours.GetHDib(frame), nullptr);
            long min = 0, max = 0;
            ours.GetPixelBoundaries(min, max);
            EXPECT_EQ(min, long(*low));
            EXPECT_EQ(max, long(*high));
        }
    }

    void checkRgb(KVT_DicomImage& ours, DicomImage& theirs, int frame) {
        // Three bytes per pixel; getOutputData(8, 0, 0) asks for 8 bits per sample of the one
        // loaded frame, interleaved, so planar files must also come out interleaved in our raw
        // image.
        std::size_t bytes = std::size_t(theirs.getWidth()) * theirs.getHeight() * 3;
        const auto* output = static_cast<const std::uint8_t*>(theirs.getOutputData(8, 0, 0));
        ASSERT_NE(output, nullptr);
        std::vector<std::uint8_t> expected(output, output + bytes);
        // Vector equality also compares sizes, so our block must hold exactly width × height × 3
        // bytes.
        EXPECT_TRUE(blockBytes(ours.GetPixelData(frame)) == expected);
    }

    void checkPalette(KVT_DicomImage& ours, DicomImage& theirs, const SampleFile& file, int frame) {
        std::size_t pixels = std::size_t(theirs.getWidth()) * theirs.getHeight();
        std::vector<std::uint8_t> raw = blockBytes(ours.GetPixelData(frame));
        ASSERT_EQ(raw.size(), pixels);
        // Frame n's indices start at n × pixels; for frame 2 of a 64 × 64 image that is byte 8192,
        // and the data must hold at least 12288 bytes.
        ASSERT_GE(file.pixelData.size(), pixels * (frame + 1));
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), file.pixelData.begin() + pixels * frame));

        const auto* output = static_cast<const std::uint8_t*>(theirs.getOutputData(8, 0, 0));
        ASSERT_NE(output, nullptr);
        PackedDibView dib(ours.GetHDib(frame));
        ASSERT_TRUE(dib.valid());
        int width = dib.width();
        int differing = 0;
        // Pixel i is column i % width of row i / width; with width 64, pixel 130 is column 2 of
        // row 2, read from the top row down.
        for (std::size_t i = 0; i < pixels; ++i) {
            platform::RGBQUAD colour = dib.color(dib.index(int(i % width), int(i / width)));
            const std::uint8_t* rgb = output + 3 * i;
            // Counts the differing pixels instead of failing on each one, so one failure reports
            // how many disagree.
            differing +=
                colour.rgbRed != rgb[0] || colour.rgbGreen != rgb[1] || colour.rgbBlue != rgb[2];
        }
        EXPECT_EQ(differing, 0);
    }

    std::vector<std::filesystem::path> files;
    std::set<std::string> kinds;
};

TEST_F(SampleStudyImages, NativeFramesMatchDcmtk) {
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.string());
        crossCheck(path);
    }
    // Every kind of native image the study offers was met, so none is silently skipped.
    for (const char* kind : {"MONOCHROME2 16 rescaled signed", "MONOCHROME2 16 plain unsigned",
                             "MONOCHROME2 8 unsigned", "MONOCHROME1 8 unsigned",
                             "RGB 24 interleaved", "RGB 24 planar", "PALETTE 8"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
}

} // namespace
} // namespace gravon::test
