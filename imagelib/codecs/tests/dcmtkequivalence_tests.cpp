// Our decoding of files compressed by DCMTK's and GDCM's tools equals DCMTK's decompression of
// the same files: RLE and lossless JPEG bit for bit, DCT JPEG within the rounding of its
// transforms. Every file is made here from a native image.
#include "imagelib/codecs/encodedframe.h"
#include "imagelib/codecs/framelayout.h"
#include "imagelib/codecs/jpegframe.h"
#include "imagelib/codecs/jpegframeheader.h"
#include "platform/globalmem.h"

#include "codecfixtures.h"
#include "korva_test_support.h"
#include "losslessencoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gravon {
namespace {

using test::ImageShape;

// One case: the image shape, the compress command, the tool whose decompression is the reference,
// and the checks made on the compressed file.
struct EquivalenceCase {
    const char* name;
    ImageShape shape;
    std::vector<std::string> compress; // tool and options; input and output are appended
    const char* decompressTool;
    int tolerance; // largest sample difference allowed
    // When true, the file must have more fragments than frames.
    bool expectFragmented = false;
    // The decoder that chooseJpegDecoder must pick for the first frame. RLE files skip this check.
    JpegDecoder decoder = JpegDecoder::Lossless; // for JPEG files
    const char* splitBytes = nullptr;            // then split into fragments by gdcmconv
    // A value of 0 skips the frame-header precision check.
    int precision = 0; // of the JPEG frame header, when the case is about it
};

// Colour images get RGB and the others MONOCHROME2; signed and planar stay at their defaults
// (off).
ImageShape shape(int bits, int samples = 1, int frames = 1, std::uint16_t rows = 48,
                 std::uint16_t columns = 40) {
    ImageShape s;
    s.rows = rows;
    s.columns = columns;
    s.bitsStored = bits;
    s.samples = samples;
    s.frames = frames;
    s.photometric = samples == 3 ? "RGB" : "MONOCHROME2";
    return s;
}

// Pairs bytes little-endian when samples take two bytes. For example, BC 0A against BE 0A differ
// by 2. The loop walks the length of a; the caller checks equal sizes first.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                      int bytesPerSample) {
    int largest = 0;
    for (std::size_t i = 0; i + std::size_t(bytesPerSample) <= a.size();
         i += std::size_t(bytesPerSample)) {
        const int x = bytesPerSample == 2 ? a[i] | a[i + 1] << 8 : a[i];
        const int y = bytesPerSample == 2 ? b[i] | b[i + 1] << 8 : b[i];
        largest = std::max(largest, std::abs(x - y));
    }
    return largest;
}

// Joins every recorded message into one text for failure output. Error lines are appended with no
// separator.
std::string describe(const test::RecordedMessages& messages) {
    std::string text;
    for (const std::string& line : messages.diagnostics)
        text += line + "\n";
    for (const std::string& line : messages.errors)
        text += line;
    for (const auto& box : messages.boxes)
        text += box.title + ": " + box.text + "\n";
    return text;
}

class DcmtkEquivalence : public ::testing::TestWithParam<EquivalenceCase> {
protected:
    korva::test::TempDir dir{"korva-codecs"};
};

TEST_P(DcmtkEquivalence, DecodedFramesEqualDcmtkDecompression) {
    const EquivalenceCase& c = GetParam();
    const auto native = dir / "native.dcm";
    const auto compressed = dir / "compressed.dcm";
    const auto reference = dir / "reference.dcm";
    test::writeNativeImage(native, c.shape);
    std::vector<std::string> compress = c.compress;
    compress.push_back(native.string());
    compress.push_back(compressed.string());
    ASSERT_NO_FATAL_FAILURE(test::runTool(compress));
    // gdcmconv -S splits the fragments to the given byte size. The original is moved aside, so the
    // split output takes the name compressed.dcm that the rest of the test reads.
    if (c.splitBytes) {
        const auto whole = dir / "whole.dcm";
        std::filesystem::rename(compressed, whole);
        ASSERT_NO_FATAL_FAILURE(
            test::runTool({"gdcmconv", "-S", c.splitBytes, whole.string(), compressed.string()}));
    }
    ASSERT_NO_FATAL_FAILURE(
        test::runTool({c.decompressTool, compressed.string(), reference.string()}));

    // The frames come from the compressed file's own bytes. The expected pixels come from the
    // reference file in the raw layout the loaders produce.
    const test::EncapsulatedFile file = test::encapsulatedFile(compressed);
    const auto expected = test::nativeFrames(reference);
    ASSERT_EQ(file.frameOffsets.size(), std::size_t(c.shape.frames));
    ASSERT_EQ(expected.size(), std::size_t(c.shape.frames));
    // Fragmented cases must produce more fragments than frames, or fragment joining would go
    // untested.
    if (c.expectFragmented)
        ASSERT_GT(file.fragmentCount, file.frameOffsets.size());
    // Only JPEG files check the decoder choice, and only on the first frame's joined stream.
    const bool rle = file.transferSyntax == rleTransferSyntax;
    if (!rle)
        EXPECT_EQ(chooseJpegDecoder(file.frameStreams[0], file.transferSyntax.c_str()), c.decoder);
    if (c.precision)
        EXPECT_EQ(findJpegFrameHeader(file.frameStreams[0])->precision, c.precision);

    FrameLayout layout;
    // The layout uses the shape's size, 8 or 16 bits allocated as in the native file, and the
    // photometric of the compressed file.
    ASSERT_TRUE(encodedFrameLayout(c.shape.rows, c.shape.columns, c.shape.bitsStored <= 8 ? 8 : 16,
                                   file.photometric.c_str(), layout));
    for (int frame = 0; frame < c.shape.frames; ++frame) {
        test::RecordedMessages messages;
        const EncodedFrame source = file.frame(compressed, frame);
        // Each frame goes to loadRleFrame or loadJpegFrame by transfer syntax. The returned global
        // memory block must hold exactly layout.bytes() bytes.
        void* block = rle ? loadRleFrame(source, layout, messages)
                          : loadJpegFrame(source, file.transferSyntax.c_str(), layout, messages);
        ASSERT_NE(block, nullptr) << "frame " << frame << ": " << describe(messages);
        ASSERT_EQ(platform::globalSize(block), layout.bytes());
        const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(block));
        // The block is copied out, unlocked and freed before the comparisons, so a failing EXPECT
        // does not leak it.
        const std::vector<std::uint8_t> decoded(bytes, bytes + layout.bytes());
        platform::globalUnlock(block);
        platform::globalFree(block);
        ASSERT_EQ(decoded.size(), expected[std::size_t(frame)].size());
        // Tolerance 0 requires identical bytes. Otherwise samples may differ by at most the
        // tolerance, for example 1 for the DCT cases that libjpeg decodes.
        if (c.tolerance == 0)
            EXPECT_TRUE(decoded == expected[std::size_t(frame)]) << "frame " << frame;
        else
            EXPECT_LE(
                largestDifference(decoded, expected[std::size_t(frame)], layout.bytesPerSample),
                c.tolerance);
        // A frame must decode without errors or message boxes; diagnostics are allowed.
        EXPECT_TRUE(messages.errors.empty() && messages.boxes.empty()) << describe(messages);
    }
}

std::vector<EquivalenceCase> equivalenceCases() {
    std::vector<EquivalenceCase> cases = {
        {"Rle8BitMonochrome", shape(8), {"dcmcrle"}, "dcmdrle", 0},
        {"RleRgbThreeSegments", shape(8, 3), {"dcmcrle"}, "dcmdrle", 0},
        {"Rle16BitTwoSegments", shape(16), {"dcmcrle"}, "dcmdrle", 0},
        {"Rle12BitMultiFrame", shape(12, 1, 3), {"dcmcrle"}, "dcmdrle", 0},
        {"RleFragmented", shape(16, 1, 1, 128, 96), {"dcmcrle", "+fs", "1"}, "dcmdrle", 0, true},
        {"RleFragmentedByGdcm",
         shape(8, 3, 1, 128, 96),
         {"gdcmconv", "-R"},
         "dcmdrle",
         0,
         true,
         JpegDecoder::Lossless,
         "4096"},
        {"LosslessRgb", shape(8, 3), {"dcmcjpeg", "+el", "+sv", "1"}, "dcmdjpeg", 0},
        {"Lossless12BitMultiFrame",
         shape(12, 1, 3),
         {"dcmcjpeg", "+el", "+sv", "4"},
         "dcmdjpeg",
         0},
        {"LosslessPointTransform",
         shape(12),
         {"dcmcjpeg", "+el", "+sv", "1", "+pt", "3"},
         "dcmdjpeg",
         0},
        {"LosslessFragmented",
         shape(16, 1, 1, 128, 96),
         {"dcmcjpeg", "+el", "+sv", "1", "+fs", "1"},
         "dcmdjpeg",
         0,
         true},
        {"LosslessMultiFrameFragmented",
         shape(16, 1, 3, 96, 96),
         {"dcmcjpeg", "+el", "+sv", "2", "+fs", "2"},
         "dcmdjpeg",
         0,
         true},
        {"RleMultiFrameFragmented",
         shape(16, 3, 2, 64, 64),
         {"dcmcrle", "+fs", "2"},
         "dcmdrle",
         0,
         true},
        {"LosslessFragmentedByGdcm",
         shape(8, 1, 1, 128, 96),
         {"gdcmconv", "-J"},
         "dcmdjpeg",
         0,
         true,
         JpegDecoder::Lossless,
         "1024"},
        {"Extended12Bit", shape(12), {"dcmcjpeg", "+ee"}, "dcmdjpeg", 0, false, JpegDecoder::Dcmtk},
        {"Extended12BitMultiFrame",
         shape(12, 1, 2),
         {"dcmcjpeg", "+ee"},
         "dcmdjpeg",
         0,
         false,
         JpegDecoder::Dcmtk},
        {"Extended8Bit", shape(8), {"dcmcjpeg", "+ee"}, "dcmdjpeg", 1, false, JpegDecoder::Libjpeg},
        {"BaselineMonochrome",
         shape(8),
         {"dcmcjpeg", "+eb"},
         "dcmdjpeg",
         1,
         false,
         JpegDecoder::Libjpeg},
        {"BaselineYbrFull422",
         shape(8, 3),
         {"dcmcjpeg", "+eb"},
         "dcmdjpeg",
         1,
         false,
         JpegDecoder::Libjpeg},
        {"BaselineFragmented",
         shape(8, 1, 1, 128, 96),
         {"dcmcjpeg", "+eb", "+fs", "1"},
         "dcmdjpeg",
         0,
         true,
         JpegDecoder::Libjpeg},
        {"BaselineYbrFull422MultiFrameFragmented",
         shape(8, 3, 2, 96, 96),
         {"dcmcjpeg", "+eb", "+fs", "2"},
         "dcmdjpeg",
         1,
         true,
         JpegDecoder::Libjpeg},
        {"Extended12BitFragmented",
         shape(12, 1, 1, 128, 96),
         {"dcmcjpeg", "+ee", "+fs", "1"},
         "dcmdjpeg",
         0,
         true,
         JpegDecoder::Dcmtk},
        {"Extended12BitMultiFrameFragmented",
         shape(12, 1, 2, 96, 96),
         {"dcmcjpeg", "+ee", "+fs", "1"},
         "dcmdjpeg",
         0,
         true,
         JpegDecoder::Dcmtk},
        // Colour 12-bit frames: YCbCr (photometric YBR_FULL_422) and kept as RGB (photometric RGB).
        {"Extended12BitYbrFull422",
         shape(12, 3),
         {"dcmcjpeg", "+ee"},
         "dcmdjpeg",
         0,
         false,
         JpegDecoder::Dcmtk},
        {"Extended12BitRgb",
         shape(12, 3),
         {"dcmcjpeg", "+ee", "+cr"},
         "dcmdjpeg",
         0,
         false,
         JpegDecoder::Dcmtk},
        {"Progressive", shape(8), {"dcmcjpeg", "+ep"}, "dcmdjpeg", 1, false, JpegDecoder::Libjpeg},
        {"SpectralSelection",
         shape(8),
         {"dcmcjpeg", "+es"},
         "dcmdjpeg",
         1,
         false,
         JpegDecoder::Libjpeg},
    };
    // Names for the generated cases, indexed by precision row and by selection value minus one.
    static const char* names[3][7] = {
        {"Lossless8BitSv1", "Lossless8BitSv2", "Lossless8BitSv3", "Lossless8BitSv4",
         "Lossless8BitSv5", "Lossless8BitSv6", "Lossless8BitSv7"},
        {"Lossless12BitSv1", "Lossless12BitSv2", "Lossless12BitSv3", "Lossless12BitSv4",
         "Lossless12BitSv5", "Lossless12BitSv6", "Lossless12BitSv7"},
        {"Lossless16BitSv1", "Lossless16BitSv2", "Lossless16BitSv3", "Lossless16BitSv4",
         "Lossless16BitSv5", "Lossless16BitSv6", "Lossless16BitSv7"}};
    // DCMTK's true lossless codec codes 16-bit words with precision 16; its older codec keeps
    // the 12 bits stored.
    const int precisions[3] = {8, 12, 16};
    // Adds 21 lossless cases: precisions 8, 12 and 16, each with selection values 1 to 7. For
    // example, p = 1 and sv = 4 gives Lossless12BitSv4, compressed with dcmcjpeg +el +sv 4 +pl,
    // and expects precision 12 in the frame header.
    for (int p = 0; p < 3; ++p)
        for (int sv = 1; sv <= 7; ++sv) {
            std::vector<std::string> compress = {"dcmcjpeg", "+el", "+sv", std::to_string(sv)};
            // +pl is added only for 12 bits, so that case expects precision 12 while the others
            // expect 8 and 16.
            if (precisions[p] == 12)
                compress.push_back("+pl");
            cases.push_back({names[p][sv - 1], shape(precisions[p]), compress, "dcmdjpeg", 0, false,
                             JpegDecoder::Lossless, nullptr, precisions[p]});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Codecs, DcmtkEquivalence, ::testing::ValuesIn(equivalenceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// DCMTK's tools write no restart intervals; the test encoder does, and DCMTK decodes them.
TEST(DcmtkEquivalenceRestarts, RestartIntervalsOfMultiFrameFilesDecodeAsDcmtkDoes) {
    korva::test::TempDir dir{"korva-codecs"};
    // Both transfer syntaxes go through the same encode, wrap, decompress and compare steps, each
    // traced by its UID.
    for (const char* syntax : {"1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70"}) {
        SCOPED_TRACE(syntax);
        test::LosslessOptions o;
        o.width = 40;
        o.height = 48;
        o.precision = 12;
        // The syntax ending in .70 gets predictor 1 and the other gets predictor 6.
        o.predictor = std::string(syntax).ends_with(".70") ? 1 : 6;
        // The 48 rows are not a multiple of 5, so the restart intervals do not divide the frame
        // evenly.
        o.restartRows = 5;
        // Two frames, each a single stream. writeEncapsulatedImage stores them with an empty
        // offset table, one fragment per frame.
        const std::vector<std::vector<std::uint8_t>> streams = {
            test::encodeLossless(test::losslessSamples(o), o),
            test::encodeLossless(test::losslessSamples(o), o)};
        ImageShape image = shape(12, 1, 2);
        const auto compressed = dir / "restarts.dcm";
        const auto reference = dir / "reference.dcm";
        test::writeEncapsulatedImage(compressed, image, syntax, streams);
        ASSERT_NO_FATAL_FAILURE(
            test::runTool({"dcmdjpeg", compressed.string(), reference.string()}));
        const auto expected = test::nativeFrames(reference);
        const test::EncapsulatedFile file = test::encapsulatedFile(compressed);
        FrameLayout layout{40, 48, 1, 2};
        for (int frame = 0; frame < 2; ++frame) {
            test::RecordedMessages messages;
            // Each frame is decoded with the syntax UID and compared byte for byte with what
            // dcmdjpeg wrote.
            void* block = loadJpegFrame(file.frame(compressed, frame), syntax, layout, messages);
            ASSERT_NE(block, nullptr) << describe(messages);
            const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(block));
            EXPECT_TRUE(std::vector<std::uint8_t>(bytes, bytes + layout.bytes()) ==
                        expected[std::size_t(frame)]);
            platform::globalUnlock(block);
            platform::globalFree(block);
        }
    }
}

} // namespace
} // namespace gravon
