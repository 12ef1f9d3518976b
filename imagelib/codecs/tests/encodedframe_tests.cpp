// Frames read from files and sent to their decoder: the choice of decoder by transfer syntax
// and frame header, the messages of unopenable files and failed decodes, and frame offsets
// that lead nowhere.
#include "imagelib/codecs/encodedframe.h"

#include "imagelib/codecs/jpegframe.h"
#include "imagelib/codecs/jpegframedefects.h"
#include "platform/globalmem.h"

#include "codecfixtures.h"
#include "korva_test_support.h"
#include "losslessencoder.h"

#include <gtest/gtest.h>

namespace gravon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// SOI and a frame header, enough for the choice of decoder.
Bytes frameHeaderOnly(std::uint8_t sof, int precision) {
    return {0xFF,
            0xD8,
            0xFF,
            0xE0,
            0x00,
            0x04,
            0x00,
            0x00,
            0xFF,
            sof,
            0x00,
            0x0B,
            std::uint8_t(precision),
            0x00,
            0x10,
            0x00,
            0x10,
            0x01,
            0x01,
            0x11,
            0x00};
}

TEST(JpegDecoderChoice, FollowsTheLosslessSyntaxesThenTheFrameHeader) {
    struct Case {
        Bytes stream;
        const char* syntax;
        JpegDecoder decoder;
    };
    const Case cases[] = {
        {frameHeaderOnly(0xC3, 12), "1.2.840.10008.1.2.4.57", JpegDecoder::Lossless},
        {frameHeaderOnly(0xC0, 8), "1.2.840.10008.1.2.4.70", JpegDecoder::Lossless},
        {frameHeaderOnly(0xC3, 8), "1.2.840.10008.1.2.4.50", JpegDecoder::Lossless},
        {frameHeaderOnly(0xC3, 16), "1.2.840.10008.1.2.4.51", JpegDecoder::Lossless},
        {frameHeaderOnly(0xC1, 12), "1.2.840.10008.1.2.4.51", JpegDecoder::Dcmtk},
        {frameHeaderOnly(0xC1, 8), "1.2.840.10008.1.2.4.51", JpegDecoder::Libjpeg},
        {frameHeaderOnly(0xC0, 8), "1.2.840.10008.1.2.4.50", JpegDecoder::Libjpeg},
        {frameHeaderOnly(0xC2, 8), "1.2.840.10008.1.2.4.55", JpegDecoder::Libjpeg},
        {Bytes{1, 2, 3}, "1.2.840.10008.1.2.4.50", JpegDecoder::Libjpeg},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseJpegDecoder(c.stream, c.syntax), c.decoder) << c.syntax;
}

class EncodedFrameFiles : public ::testing::Test {
protected:
    korva::test::TempDir dir{"korva-codecs"};
    test::RecordedMessages messages;

    static Bytes take(void* block) {
        const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(block));
        Bytes copy(bytes, bytes + platform::globalSize(block));
        platform::globalUnlock(block);
        platform::globalFree(block);
        return copy;
    }
};

TEST_F(EncodedFrameFiles, LosslessStreamUnderABaselineSyntaxIsDecodedLossless) {
    test::LosslessOptions o;
    o.width = 40;
    o.height = 48;
    const std::vector<int> samples = test::losslessSamples(o);
    const auto path = dir / "sof3.dcm";
    test::writeEncapsulatedImage(path, test::ImageSpec{}, "1.2.840.10008.1.2.4.50",
                                 {test::encodeLossless(samples, o)});
    const test::EncapsulatedFile file = test::encapsulatedFile(path);
    void* block = loadJpegFrame(EncodedFrame{path.c_str(), file.frameOffsets, 0},
                                "1.2.840.10008.1.2.4.50", FrameLayout{40, 48, 1, 1}, messages);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(take(block), Bytes(samples.begin(), samples.end()));
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(EncodedFrameFiles, LibjpegFatalErrorIsShownInABoxAndFailsTheFrame) {
    const auto path = dir / "garbage.dcm";
    test::writeEncapsulatedImage(path, test::ImageSpec{}, "1.2.840.10008.1.2.4.50",
                                 {Bytes{0x12, 0x34, 0x56, 0x78}});
    const test::EncapsulatedFile file = test::encapsulatedFile(path);
    void* block = loadJpegFrame(EncodedFrame{path.c_str(), file.frameOffsets, 0},
                                "1.2.840.10008.1.2.4.50", FrameLayout{40, 48, 1, 1}, messages);
    EXPECT_EQ(block, nullptr);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].title, "JPEG Fatal Error");
    EXPECT_TRUE(messages.boxes[0].errorIcon);
    EXPECT_NE(messages.boxes[0].text.find("Not a JPEG file"), std::string::npos);
}

TEST_F(EncodedFrameFiles, BaselineFrameOfAnotherSizeIsRefused) {
    const auto native = dir / "native.dcm";
    const auto compressed = dir / "baseline.dcm";
    test::writeNativeImage(native, test::ImageSpec{});
    ASSERT_NO_FATAL_FAILURE(
        test::runTool({"dcmcjpeg", "+eb", native.string(), compressed.string()}));
    const test::EncapsulatedFile file = test::encapsulatedFile(compressed);
    void* block = loadJpegFrame(EncodedFrame{compressed.c_str(), file.frameOffsets, 0},
                                "1.2.840.10008.1.2.4.50", FrameLayout{40, 40, 1, 1}, messages);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(messages.errors, std::vector<std::string>{frameDoesNotMatchImage});
}

TEST_F(EncodedFrameFiles, UnopenableFileIsReportedAsEachDecoderDoes) {
    const std::string missing = (dir / "missing.dcm").string();
    const std::vector<std::uint32_t> offsets = {1000};
    const EncodedFrame source{missing.c_str(), offsets, 0};
    const FrameLayout layout{4, 4, 1, 1};

    EXPECT_EQ(loadJpegFrame(source, "1.2.840.10008.1.2.4.70", layout, messages), nullptr);
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Can't open " + missing + "\n"});

    EXPECT_EQ(loadJpegFrame(source, "1.2.840.10008.1.2.4.50", layout, messages), nullptr);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "JPEG :\nCan't open " + missing + "\n");
    EXPECT_EQ(messages.boxes[0].title, "Error");

    EXPECT_EQ(loadRleFrame(source, layout, messages), nullptr);
    EXPECT_EQ(messages.diagnostics,
              std::vector<std::string>{"Have to decode RLE Image 0 in file " + missing});
    EXPECT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.boxes.size(), 1u);
}

TEST_F(EncodedFrameFiles, OffsetsOutsideTheDataGiveNoImage) {
    const auto native = dir / "native.dcm";
    const auto compressed = dir / "rle.dcm";
    test::writeNativeImage(native, test::ImageSpec{});
    ASSERT_NO_FATAL_FAILURE(test::runTool({"dcmcrle", native.string(), compressed.string()}));
    const FrameLayout layout{40, 48, 1, 1};
    for (std::uint32_t offset : {0u, 4u, 0xFFFFFFF0u}) {
        test::RecordedMessages local;
        const std::vector<std::uint32_t> offsets = {offset};
        EXPECT_EQ(loadRleFrame(EncodedFrame{compressed.c_str(), offsets, 0}, layout, local),
                  nullptr);
        EXPECT_EQ(local.diagnostics.back(), "LoadRlePixelData(): Error reading Segment table");
    }
}

TEST_F(EncodedFrameFiles, OffsetWithoutItemHeaderReadsOnToTheEndOfTheFile) {
    // A stream written by hand after some bytes that are no item header.
    const auto path = dir / "raw.bin";
    Bytes content(16, 0x55);
    const Bytes rle = {1, 0, 0, 0, 64, 0, 0, 0};
    content.insert(content.end(), rle.begin(), rle.end());
    content.resize(16 + 64, 0);
    content.insert(content.end(), {0xFD, 9});
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
    const std::vector<std::uint32_t> offsets = {16};
    void* block =
        loadRleFrame(EncodedFrame{path.c_str(), offsets, 0}, FrameLayout{2, 2, 1, 1}, messages);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(take(block), (Bytes{9, 9, 9, 9}));
}

} // namespace
} // namespace gravon
