// Frames read from files and sent to their decoder: the choice of decoder by transfer syntax
// and frame header, the messages of unopenable files and failed decodes, and frame offsets and
// fragment lists that lead nowhere or too far.
#include "imagelib/codecs/encodedframe.h"

#include "imagelib/codecs/encodedframereader.h"
#include "imagelib/codecs/jpegframe.h"
#include "imagelib/codecs/jpegframedefects.h"
#include "platform/globalmem.h"

#include "codecfixtures.h"
#include "korva_test_support.h"
#include "losslessencoder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gravon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the whole vector as a binary file and replaces any earlier content. The stream is a
// temporary, so it is closed and flushed before the function returns, and the test can open the
// file again at once.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// SOI and a frame header, enough for the choice of decoder.
Bytes frameHeaderOnly(std::uint8_t sof, int precision) {
    // Only the marker byte `sof` and `precision` vary. Every other byte is the same in each case,
    // so a different decoder choice can come only from those two values and the syntax. Nothing
    // follows the frame header, so a decoder would find no tables or scan.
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

// The cases give the order. Under the first two syntaxes the lossless decoder is chosen, even for
// an 0xC0 header at 8 bits. Under the other syntaxes an 0xC3 header also gets it, at 8 and at 16
// bits. An 0xC1 header goes to DCMTK at 12 bits and to libjpeg at 8 bits. Three bytes with no
// header at all fall back to libjpeg.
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
    // The syntax is streamed into the failure text because several cases share one stream shape
    // and only the syntax tells them apart.
    for (const Case& c : cases)
        EXPECT_EQ(chooseJpegDecoder(c.stream, c.syntax), c.decoder) << c.syntax;
}

// Each test gets a fresh temporary directory. `messages` records the errors, diagnostics and
// message boxes that the loaders report, so tests can check exactly what a failure showed.
class EncodedFrameFiles : public ::testing::Test {
protected:
    korva::test::TempDir dir{"korva-codecs"};
    test::RecordedMessages messages;

    // Locks the global block a loader returned, copies `globalSize` bytes from it, then unlocks
    // and frees it. The test then owns a plain copy, and `block` must not be touched after this
    // call.
    static Bytes take(void* block) {
        const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(block));
        Bytes copy(bytes, bytes + platform::globalSize(block));
        platform::globalUnlock(block);
        platform::globalFree(block);
        return copy;
    }
};

// The stream's own header is lossless, so the lossless decoder is chosen even under this syntax.
// The 8-bit samples come back byte for byte, and no box is shown.
TEST_F(EncodedFrameFiles, LosslessStreamUnderABaselineSyntaxIsDecodedLossless) {
    test::LosslessOptions o;
    o.width = 40;
    o.height = 48;
    // At the default precision of 8 every sample fits in one byte, so turning the ints into bytes
    // gives the raw image expected with one byte per sample.
    const std::vector<int> samples = test::losslessSamples(o);
    const auto path = dir / "sof3.dcm";
    test::writeEncapsulatedImage(path, test::ImageShape{}, "1.2.840.10008.1.2.4.50",
                                 {test::encodeLossless(samples, o)});
    const test::EncapsulatedFile file = test::encapsulatedFile(path);
    void* block = loadJpegFrame(file.frame(path, 0), "1.2.840.10008.1.2.4.50",
                                FrameLayout{40, 48, 1, 1}, messages);
    // ASSERT stops here on null, so `take` is never handed a null block.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(take(block), Bytes(samples.begin(), samples.end()));
    EXPECT_TRUE(messages.boxes.empty());
}

// Four bytes with no markers go to libjpeg, as the last choice case shows. Its fatal error gives a
// null block and exactly one box with the error icon, and libjpeg's own reason appears inside the
// text.
TEST_F(EncodedFrameFiles, LibjpegFatalErrorIsShownInABoxAndFailsTheFrame) {
    const auto path = dir / "garbage.dcm";
    test::writeEncapsulatedImage(path, test::ImageShape{}, "1.2.840.10008.1.2.4.50",
                                 {Bytes{0x12, 0x34, 0x56, 0x78}});
    const test::EncapsulatedFile file = test::encapsulatedFile(path);
    void* block = loadJpegFrame(file.frame(path, 0), "1.2.840.10008.1.2.4.50",
                                FrameLayout{40, 48, 1, 1}, messages);
    EXPECT_EQ(block, nullptr);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].title, "JPEG Fatal Error");
    EXPECT_TRUE(messages.boxes[0].errorIcon);
    EXPECT_NE(messages.boxes[0].text.find("Not a JPEG file"), std::string::npos);
}

// Each DCT decoder refuses a stream whose frame is not the image's, whatever it would write.
TEST_F(EncodedFrameFiles, DctFrameOfAnotherLayoutIsRefused) {
    struct Case {
        const char* name;
        int bits;
        const char* option;
        FrameLayout layout; // the stream's frame is 40 x 48, one sample
    };
    const Case cases[] = {
        {"BaselineOfAnotherHeight", 8, "+eb", FrameLayout{40, 40, 1, 1}},
        {"Extended12BitOfAnotherHeight", 12, "+ee", FrameLayout{40, 40, 1, 2}},
        {"Extended12BitInBytes", 12, "+ee", FrameLayout{40, 48, 1, 1}},
        {"Extended12BitAsColour", 12, "+ee", FrameLayout{40, 48, 3, 2}},
    };
    // Each pass rewrites the same two files with its own bit depth and tool option. The compressed
    // file read below is therefore always the one this case made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto native = dir / "native.dcm";
        const auto compressed = dir / "compressed.dcm";
        test::ImageShape image;
        image.bitsStored = c.bits;
        test::writeNativeImage(native, image);
        // If the tool fails, the case stops instead of decoding a stale or missing file.
        ASSERT_NO_FATAL_FAILURE(
            test::runTool({"dcmcjpeg", c.option, native.string(), compressed.string()}));
        const test::EncapsulatedFile file = test::encapsulatedFile(compressed);
        // A recorder local to the case, so that each layout's refusal is checked on its own. The
        // refusal must be the single frame mismatch error on the error list and never a box.
        test::RecordedMessages local;
        EXPECT_EQ(
            loadJpegFrame(file.frame(compressed, 0), file.transferSyntax.c_str(), c.layout, local),
            nullptr);
        EXPECT_EQ(local.errors, std::vector<std::string>{frameDoesNotMatchImage});
        EXPECT_TRUE(local.boxes.empty());
    }
}

// One recorder serves all three calls, so the counts add up. The first call leaves one error. The
// libjpeg path adds one box with the text prefixed "JPEG :" and the title "Error". The RLE loader
// adds only a diagnostic naming frame 0, so the error and box counts stay at one.
TEST_F(EncodedFrameFiles, UnopenableFileIsReportedAsEachDecoderDoes) {
    const std::string missing = (dir / "missing.dcm").string();
    // Offset 1000 with no fragment list and no pixel-data range, in a file that does not exist.
    const EncodedFrame source{missing.c_str(), 0, 1000, {}, {}};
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
    test::writeNativeImage(native, test::ImageShape{});
    ASSERT_NO_FATAL_FAILURE(test::runTool({"dcmcrle", native.string(), compressed.string()}));
    const FrameLayout layout{40, 48, 1, 1};
    // The offsets are zero, one inside the first bytes of the data, and one near the top of the
    // 32-bit range, where adding any length would wrap around. Each gives no block, and the last
    // diagnostic names the segment table.
    for (std::uint32_t offset : {0u, 4u, 0xFFFFFFF0u}) {
        test::RecordedMessages local;
        EXPECT_EQ(loadRleFrame(EncodedFrame{compressed.c_str(), 0, offset, {}, {}}, layout, local),
                  nullptr);
        EXPECT_EQ(local.diagnostics.back(), "LoadRlePixelData(): Error reading Segment table");
    }
}

// What is read of a frame, against a file of 200 bytes where byte i is i (no item headers: the
// fragment list alone says where the frame lies).
TEST_F(EncodedFrameFiles, FrameIsReadFromItsFragmentsWithinTheFileAndThePixelData) {
    const auto path = dir / "bytes.bin";
    Bytes content(200);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = std::uint8_t(i);
    writeBytes(path, content);
    using Fragments = std::vector<FrameFragment>;
    struct Case {
        const char* name;
        std::uint32_t offset;
        Fragments fragments;
        ByteRange pixelData;
        std::vector<ByteRange> expected;
    };
    // Some traced cases follow. "EmptyPixelData" has its begin at 60 past its end at 40, so
    // nothing is read. A length of 0xFFFFFFF0 from 150 is cut at the file's 200 bytes. In
    // "ListStopsAtAFragmentThatGoesBack" the list stops at the repeated 20, so the later (60,10)
    // is dropped too. In "ListStopsAtAnOverlappingFragment" the second fragment starts at 40,
    // inside 20 to 50, so only the first is read.
    const Case cases[] = {
        {"OneFragmentReadAtTheOffset", 20, {{20, 10}}, {}, {{20, 30}}},
        {"NoListRunsToTheEndOfThePixelData", 20, {}, {10, 150}, {{20, 150}}},
        {"NoListRunsToTheEndOfTheFile", 20, {}, {}, {{20, 200}}},
        // Only the listed fragments, without the item headers between them nor what follows
        // the last one, though a later frame without data gives no limit.
        {"FragmentsJoined", 20, {{20, 10}, {38, 12}}, {}, {{20, 30}, {38, 50}}},
        {"FrameWithoutData", 0, {}, {}, {}},
        {"OffsetInsideTheFirstItemHeader", 4, {{4, 10}}, {}, {}},
        {"OffsetPastTheEndOfTheFile", 400, {{400, 10}}, {}, {}},
        {"OffsetBeforeThePixelData", 20, {{20, 10}}, {40, 100}, {}},
        {"OffsetAfterThePixelData", 120, {{120, 10}}, {40, 100}, {}},
        {"OneFragmentCutAtTheEndOfTheFile", 190, {{190, 0xFFFFFFFF}}, {}, {{190, 200}}},
        {"OneFragmentCutAtTheEndOfThePixelData", 20, {{20, 100}}, {10, 60}, {{20, 60}}},
        {"LastFragmentCutAtTheEndOfTheFile",
         20,
         {{20, 10}, {150, 0xFFFFFFF0}},
         {},
         {{20, 30}, {150, 200}}},
        {"ListStopsAtAFragmentBeyondTheFile", 20, {{20, 10}, {300, 10}, {40, 10}}, {}, {{20, 30}}},
        {"ListStopsAtAFragmentBeyondThePixelData", 20, {{20, 10}, {80, 10}}, {10, 60}, {{20, 30}}},
        {"ListStopsAtAFragmentThatGoesBack",
         20,
         {{20, 10}, {40, 10}, {20, 10}, {60, 10}},
         {},
         {{20, 30}, {40, 50}}},
        {"ListStopsAtAnOverlappingFragment", 20, {{20, 30}, {40, 10}}, {}, {{20, 50}}},
        {"ListStopsAtAFragmentBeforeThePixelData", 20, {{2, 10}, {20, 10}}, {}, {}},
        {"EmptyPixelData", 20, {{20, 10}}, {60, 40}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodedFrame source{path.c_str(), 0, c.offset, c.fragments, c.pixelData};
        Bytes expected;
        for (const ByteRange& range : c.expected)
            expected.insert(expected.end(), content.begin() + std::ptrdiff_t(range.begin),
                            content.begin() + std::ptrdiff_t(range.end));
        // Every case expects a value, even those that read nothing. A frame that leads nowhere
        // gives an empty vector here, not an empty optional.
        const std::optional<Bytes> stream = readEncodedFrame(source);
        ASSERT_TRUE(stream.has_value());
        EXPECT_EQ(*stream, expected);
    }
}

// A frame in one fragment keeps the direct read at its offset, also when nothing before it is an
// item header.
TEST_F(EncodedFrameFiles, RleFrameWithoutFragmentListReadsOnToTheEndOfTheFile) {
    // 16 filler bytes come before the frame. The frame starts with an RLE header giving one
    // segment at offset 64, padded with zeros to that offset. Then comes the PackBits run 0xFD 9,
    // which repeats 9 four times and so fills the 2 x 2 one-byte image.
    const auto path = dir / "raw.bin";
    Bytes content(16, 0x55);
    const Bytes rle = {1, 0, 0, 0, 64, 0, 0, 0};
    content.insert(content.end(), rle.begin(), rle.end());
    content.resize(16 + 64, 0);
    content.insert(content.end(), {0xFD, 9});
    writeBytes(path, content);
    // With no fragment list the read runs from offset 16 to the end of the file, so the frame
    // holds the 64-byte header and the run.
    void* block =
        loadRleFrame(EncodedFrame{path.c_str(), 0, 16, {}, {}}, FrameLayout{2, 2, 1, 1}, messages);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(take(block), (Bytes{9, 9, 9, 9}));
}

} // namespace
} // namespace gravon
