// The image object shows encapsulated files as DCMTK decompresses them: frame offsets from the
// data-set library, fragments joined, each frame decoded on demand into its raw image.
#include "imagelib/image/dicomimage.h"
#include "platform/globalmem.h"
#include "platform/ui.h"

#include "codecfixtures.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace gravon {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ImageCase {
    const char* name;
    test::ImageShape shape;
    std::vector<std::string> compress;
    const char* decompressTool;
    int tolerance;
};

test::ImageShape shape(int bits, int samples, int frames, std::uint16_t size = 64) {
    test::ImageShape s;
    s.rows = size;
    s.columns = size;
    s.bitsStored = bits;
    s.samples = samples;
    s.frames = frames;
    s.photometric = samples == 3 ? "RGB" : "MONOCHROME2";
    return s;
}

Bytes rawFrame(KVT_DicomImage& image, int frame) {
    void* block = image.GetPixelData(frame);
    if (!block)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(block));
    Bytes copy(bytes, bytes + platform::globalSize(block));
    platform::globalUnlock(block);
    return copy;
}

class ImageObjectFrames : public ::testing::TestWithParam<ImageCase> {
protected:
    korva::test::TempDir dir{"korva-codecs"};
};

TEST_P(ImageObjectFrames, RawImagesEqualDcmtkDecompression) {
    const ImageCase& c = GetParam();
    const auto native = dir / "native.dcm";
    const auto compressed = dir / "compressed.dcm";
    const auto reference = dir / "reference.dcm";
    test::writeNativeImage(native, c.shape);
    std::vector<std::string> compress = c.compress;
    compress.push_back(native.string());
    compress.push_back(compressed.string());
    ASSERT_NO_FATAL_FAILURE(test::runTool(compress));
    ASSERT_NO_FATAL_FAILURE(
        test::runTool({c.decompressTool, compressed.string(), reference.string()}));
    const auto expected = test::nativeFrames(reference);
    if (std::string(c.name).ends_with("Fragmented"))
        ASSERT_GT(test::encapsulatedFile(compressed).fragmentCount, std::size_t(c.shape.frames));

    KVT_DicomImage image(compressed.c_str());
    ASSERT_EQ(image.IsEncoded(), 1);
    ASSERT_EQ(image.GetNumber(), c.shape.frames);
    // Frames in reverse order: each is decoded on its own, whatever was decoded before.
    for (int frame = c.shape.frames - 1; frame >= 0; --frame) {
        const Bytes decoded = rawFrame(image, frame);
        ASSERT_EQ(decoded.size(), expected[std::size_t(frame)].size()) << "frame " << frame;
        int largest = 0;
        for (std::size_t i = 0; i < decoded.size(); ++i)
            largest =
                std::max(largest, std::abs(int(decoded[i]) - int(expected[std::size_t(frame)][i])));
        EXPECT_LE(largest, c.tolerance) << "frame " << frame;
        EXPECT_NE(image.GetHDib(frame), nullptr);
        EXPECT_EQ(image.UnloadData(frame), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, ImageObjectFrames,
    ::testing::Values(
        ImageCase{"RleMultiFrame", shape(8, 1, 3), {"dcmcrle"}, "dcmdrle", 0},
        ImageCase{"RleRgb", shape(8, 3, 1), {"dcmcrle"}, "dcmdrle", 0},
        ImageCase{"Rle16BitFragmented", shape(16, 1, 2, 96), {"dcmcrle", "+fs", "2"}, "dcmdrle", 0},
        ImageCase{"LosslessSv1", shape(12, 1, 2), {"dcmcjpeg", "+el", "+sv", "1"}, "dcmdjpeg", 0},
        ImageCase{"LosslessSv7Fragmented",
                  shape(16, 1, 2, 96),
                  {"dcmcjpeg", "+el", "+sv", "7", "+fs", "2"},
                  "dcmdjpeg",
                  0},
        ImageCase{"Extended12Bit", shape(12, 1, 2), {"dcmcjpeg", "+ee"}, "dcmdjpeg", 0},
        ImageCase{"Extended12BitFragmented",
                  shape(12, 1, 2, 96),
                  {"dcmcjpeg", "+ee", "+fs", "1"},
                  "dcmdjpeg",
                  0},
        ImageCase{"BaselineFragmented",
                  shape(8, 1, 2, 96),
                  {"dcmcjpeg", "+eb", "+fs", "1"},
                  "dcmdjpeg",
                  0},
        ImageCase{"BaselineYbrFull422", shape(8, 3, 2), {"dcmcjpeg", "+eb"}, "dcmdjpeg", 1}),
    [](const auto& info) { return std::string(info.param.name); });

class ImageObjectFailures : public ::testing::Test {
protected:
    korva::test::TempDir dir{"korva-codecs"};
    const std::filesystem::path compressed = dir / "compressed.dcm";

    // A two-frame file of `bits`-bit samples compressed with `option`.
    test::EncapsulatedFile compress(int bits, const char* option) {
        const auto native = dir / "native.dcm";
        test::writeNativeImage(native, shape(bits, 1, 2));
        test::runTool({"dcmcjpeg", option, native.string(), compressed.string()});
        return test::encapsulatedFile(compressed);
    }
    // Overwrites frame 0's bytes from `position` (counted from the frame's start) in place.
    void overwriteFrame0(const test::EncapsulatedFile& file, std::size_t position,
                         const std::string& bytes) {
        std::fstream out(compressed, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(std::streamoff(file.frameOffsets[0] + position));
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Opens the damaged file: frame 0 fails with one "JPEG Fatal Error" box, frame 1 still
    // displays without another. Answers the box's text.
    std::string fatalBoxOfFrame0Only() {
        platform::ScriptedUi ui;
        KVT_DicomImage image(compressed.c_str());
        EXPECT_EQ(image.GetHDib(0), nullptr);
        EXPECT_NE(image.GetHDib(1), nullptr);
        if (ui.messages.size() != 1u) {
            ADD_FAILURE() << ui.messages.size() << " boxes";
            return {};
        }
        EXPECT_EQ(ui.messages[0].title, "JPEG Fatal Error");
        EXPECT_EQ(ui.messages[0].icon, platform::Icon::Error);
        return ui.messages[0].text.toStdString();
    }
};

TEST_F(ImageObjectFailures, CorruptBaselineFrameShowsTheFatalErrorBoxAndFailsOnlyThatFrame) {
    const test::EncapsulatedFile file = compress(8, "+eb");
    ASSERT_FALSE(HasFatalFailure());
    overwriteFrame0(file, 0, "\x12\x34\x56\x78"); // its SOI
    fatalBoxOfFrame0Only();
}

// DCMTK's 12-bit decoder gives up on a stream that ends before its scan: its reason is
// shown as libjpeg's fatal errors are, and only that frame fails.
TEST_F(ImageObjectFailures, CorruptExtended12BitFrameShowsDcmtksReasonInTheFatalErrorBox) {
    const test::EncapsulatedFile file = compress(12, "+ee");
    ASSERT_FALSE(HasFatalFailure());
    const Bytes& stream = file.frameStreams[0];
    const Bytes startOfScan = {0xFF, 0xDA};
    const auto sos =
        std::search(stream.begin(), stream.end(), startOfScan.begin(), startOfScan.end());
    ASSERT_NE(sos, stream.end());
    overwriteFrame0(file, std::size_t(sos - stream.begin()), "\xFF\xD9"); // EOI instead
    EXPECT_EQ(fatalBoxOfFrame0Only(), "Invalid JPEG file structure: missing SOS marker");
}

// A 12-bit frame that is not the image's size is refused before DCMTK decodes it, on standard
// error as with every decoder; no box, no image.
TEST_F(ImageObjectFailures, Extended12BitFrameOfAnotherSizeFailsWithoutWritingPastTheImage) {
    compress(12, "+ee");
    ASSERT_FALSE(HasFatalFailure());
    for (const char* attribute : {"(0028,0010)=40", "(0028,0011)=96"}) {
        SCOPED_TRACE(attribute);
        ASSERT_NO_FATAL_FAILURE(
            test::runTool({"dcmodify", "-nb", "-m", attribute, compressed.string()}));
        platform::ScriptedUi ui;
        KVT_DicomImage image(compressed.c_str());
        EXPECT_EQ(image.GetPixelData(0), nullptr);
        EXPECT_EQ(image.GetHDib(1), nullptr);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// Rows and Columns that claim far more pixels than a frame's compressed bytes can stand for
// fail the frame before its block is taken, with a line naming the step.
TEST_F(ImageObjectFailures, FrameClaimingMorePixelsThanItsDataCanHoldIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> compress;
        const char* line;
    };
    const Case cases[] = {
        {"RLE", {"dcmcrle"}, "LoadRlePixelData : picture of 30000 x 30000 pixels"},
        {"lossless", {"dcmcjpeg", "+e1"}, "LoadEncodedPixelData : picture of 30000 x 30000 pixels"},
        {"extended", {"dcmcjpeg", "+ee"}, "LoadEncodedPixelData : picture of 30000 x 30000 pixels"},
    };
    const auto native = dir / "native.dcm";
    test::writeNativeImage(native, shape(12, 3, 1, 32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> compress = c.compress;
        compress.push_back(native.string());
        compress.push_back(compressed.string());
        ASSERT_NO_FATAL_FAILURE(test::runTool(compress));
        ASSERT_NO_FATAL_FAILURE(test::runTool({"dcmodify", "-nb", "-m", "(0028,0010)=30000", "-m",
                                               "(0028,0011)=30000", compressed.string()}));
        platform::ScriptedUi ui;
        KVT_DicomImage image(compressed.c_str());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(image.GetHDib(0), nullptr);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find(c.line), std::string::npos);
        EXPECT_TRUE(ui.messages.empty());
    }
}

} // namespace
} // namespace gravon
