// Colour frames of every encoding and depth are shown as DCMTK renders the same file: samples
// deeper than 8 bits keep their top 8 bits, whether they were read natively or decoded from RLE,
// lossless or extended JPEG data.
#include "imagelib/files/dibfile.h"
#include "imagelib/image/dicomimage.h"
#include "platform/globalmem.h"

#include "../../image/tests/packeddibview.h"
#include "codecfixtures.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace gravon {
namespace {

// One case: the stored depth, whether the native source is planar, and the tool command that
// compresses it.
struct ColourCase {
    const char* name;
    int bitsStored;
    bool planar;
    std::vector<std::string> compress; // empty: the native file itself
};

// The largest difference of one channel between two 24-bit bitmaps of the same size.
int largestChannelDifference(const test::PackedDibView& ours, const test::PackedDibView& theirs) {
    // Walks the dimensions of ours; the caller has already checked that both bitmaps have the same
    // width and height.
    int largest = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const platform::RGBTRIPLE a = ours.rgb(x, y);
            const platform::RGBTRIPLE b = theirs.rgb(x, y);
            // Keeps the largest absolute difference of red, green or blue seen at any pixel.
            largest = std::max({largest, std::abs(a.rgbtRed - b.rgbtRed),
                                std::abs(a.rgbtGreen - b.rgbtGreen),
                                std::abs(a.rgbtBlue - b.rgbtBlue)});
        }
    return largest;
}

class ColourDisplay : public ::testing::TestWithParam<ColourCase> {
protected:
    // The fixture is built anew for each test, so each case writes into its own temporary
    // directory.
    korva::test::TempDir dir{"korva-colour"};
};

TEST_P(ColourDisplay, BitmapEqualsDcmtksRendering) {
    const ColourCase& c = GetParam();
    test::ImageShape shape;
    shape.rows = 24;
    shape.columns = 32;
    shape.samples = 3;
    shape.bitsStored = c.bitsStored;
    shape.planar = c.planar;
    shape.photometric = "RGB";
    const auto native = dir / "native.dcm";
    test::writeNativeImage(native, shape);
    auto file = native;
    // Compressed cases append the input and output paths to the tool's arguments and then read the
    // compressed file. Native cases read the native file directly.
    if (!c.compress.empty()) {
        file = dir / "compressed.dcm";
        std::vector<std::string> compress = c.compress;
        compress.push_back(native.string());
        compress.push_back(file.string());
        ASSERT_NO_FATAL_FAILURE(test::runTool(compress));
    }
    const auto rendered = dir / "dcmtk.bmp";
    // dcmj2pnm with +obt writes DCMTK's rendering as a BMP, which is the reference the bitmap is
    // compared with.
    ASSERT_NO_FATAL_FAILURE(test::runTool({"dcmj2pnm", "+obt", file.string(), rendered.string()}));
    void* reference = kvReadDib(nullptr, rendered.c_str());
    ASSERT_NE(reference, nullptr);
    const test::PackedDibView theirs(reference);
    platform::globalFree(reference);

    KVT_DicomImage image(file.c_str());
    ASSERT_EQ(image.IsRGBImage(), 1);
    // Frame 0 is rendered as a packed bitmap and checked against the reference for depth, size and
    // pixels.
    void* dib = image.GetHDib(0);
    ASSERT_NE(dib, nullptr);
    const test::PackedDibView ours(dib);
    ASSERT_EQ(ours.bitCount(), 24);
    ASSERT_EQ(theirs.bitCount(), 24);
    ASSERT_EQ(ours.width(), theirs.width());
    ASSERT_EQ(ours.height(), theirs.height());
    // A difference of one step per channel is allowed, for rounding between the two renderings.
    EXPECT_LE(largestChannelDifference(ours, theirs), 1);
}

// Each test is named after its case's name. The extended JPEG cases run both with +cr, which keeps
// RGB, and without it, which gives YCbCr data to convert back.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ColourDisplay,
    ::testing::Values(ColourCase{"Native8Bit", 8, false, {}},
                      ColourCase{"Native16Bit", 16, false, {}},
                      ColourCase{"Native12BitPlanar", 12, true, {}},
                      ColourCase{"Rle8Bit", 8, false, {"dcmcrle"}},
                      ColourCase{"Rle16Bit", 16, false, {"dcmcrle"}},
                      ColourCase{"Rle12BitPlanar", 12, true, {"dcmcrle"}},
                      ColourCase{"LosslessSv1_8Bit", 8, false, {"dcmcjpeg", "+e1"}},
                      ColourCase{"LosslessSv1_16Bit", 16, false, {"dcmcjpeg", "+e1"}},
                      ColourCase{"LosslessSv1_12Bit", 12, false, {"dcmcjpeg", "+e1"}},
                      ColourCase{"Extended8BitRgb", 8, false, {"dcmcjpeg", "+ee", "+cr"}},
                      ColourCase{"Extended12BitRgb", 12, false, {"dcmcjpeg", "+ee", "+cr"}},
                      ColourCase{"Extended8BitYbr", 8, false, {"dcmcjpeg", "+ee"}},
                      ColourCase{"Extended12BitYbr", 12, false, {"dcmcjpeg", "+ee"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gravon
