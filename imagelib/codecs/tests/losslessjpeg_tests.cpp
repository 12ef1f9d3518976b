// Our lossless JPEG decoder on streams made by the test encoder: round trips over predictors,
// precisions, point transforms and restart intervals, and every message of a broken stream.
#include "imagelib/codecs/losslessjpeg.h"

#include "imagelib/codecs/jpegframedefects.h"

#include "codecfixtures.h"
#include "losslessencoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace gravon {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::LosslessOptions;

// Precisions above 8 need two bytes per sample: 12 gives 2 and 8 gives 1.
FrameLayout layoutOf(const LosslessOptions& o) {
    return FrameLayout{std::uint16_t(o.width), std::uint16_t(o.height), o.components,
                       o.precision > 8 ? 2 : 1};
}

// Lays samples out as the decoder is expected to write them: low byte first when two bytes per
// sample are used.
Bytes rawImage(const std::vector<int>& samples, int bytesPerSample) {
    Bytes raw;
    for (int v : samples) {
        raw.push_back(std::uint8_t(v));
        if (bytesPerSample == 2)
            raw.push_back(std::uint8_t(v >> 8));
    }
    return raw;
}

struct Decoded {
    bool ok = false;
    Bytes pixels;
    test::RecordedMessages messages;
};

// The pixel buffer is sized by the layout and zero-filled before the decoder writes into it. Every
// message is kept alongside the result.
Decoded decode(const Bytes& stream, const FrameLayout& layout) {
    Decoded d;
    d.pixels.assign(layout.bytes(), 0);
    d.ok = decodeLosslessJpeg(stream, layout, d.pixels, d.messages);
    return d;
}

// Ends each message with "|" so that several errors stay apart in an assertion's output.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts)
        all += text + "|";
    return all;
}

struct RoundTrip {
    const char* name;
    LosslessOptions options;
};

class LosslessRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LosslessRoundTrip, DecodesTheEncodedSamples) {
    const LosslessOptions& o = GetParam().options;
    const std::vector<int> samples = test::losslessSamples(o);
    const Decoded d = decode(test::encodeLossless(samples, o), layoutOf(o));
    // On failure the errors the decoder reported are printed with the assertion.
    ASSERT_TRUE(d.ok) << joined(d.messages.errors);
    EXPECT_TRUE(d.messages.errors.empty()) << joined(d.messages.errors);
    EXPECT_TRUE(d.pixels == rawImage(samples, layoutOf(o).bytesPerSample));
}

// The image is 23 x 19. With a restart every 2 rows, the 19 rows give markers at rows 2 to 18,
// which is nine markers, so the numbering wraps past 0xD7.
LosslessOptions options(int precision, int predictor, int restartRows = 0, int components = 1,
                        int pointTransform = 0) {
    LosslessOptions o;
    o.width = 23;
    o.height = 19;
    o.precision = precision;
    o.predictor = predictor;
    o.restartRows = restartRows;
    o.components = components;
    o.pointTransform = pointTransform;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    LosslessJpeg, LosslessRoundTrip,
    ::testing::Values(RoundTrip{"Precision2", options(2, 1)},
                      RoundTrip{"Precision8Predictor7", options(8, 7)},
                      RoundTrip{"Precision12Predictor5", options(12, 5)},
                      RoundTrip{"Precision16Predictor4", options(16, 4)},
                      RoundTrip{"Precision16Predictor6", options(16, 6)},
                      RoundTrip{"RestartEveryRow", options(8, 6, 1)},
                      RoundTrip{"RestartEveryTwoRowsPastEightMarkers", options(12, 4, 2)},
                      RoundTrip{"ThreeComponentsWithRestarts", options(8, 7, 3, 3)},
                      RoundTrip{"PointTransform", options(12, 2, 0, 1, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// One component gives a P5 header and three give P6. The maximum is 2^precision - 1, for example
// 4095 at 12 bits and 255 at 8.
TEST(LosslessJpeg, HeaderTextGivesTheMaximumWhenPrecisionIsNot8) {
    for (auto [precision, components, text] :
         {std::tuple{8, 1, "P5\n23 19\n255\n"}, std::tuple{12, 1, "P5\n23 19\n4095\n"},
          std::tuple{8, 3, "P6\n23 19\n255\n"}, std::tuple{16, 3, "P6\n23 19\n65535\n"}}) {
        const LosslessOptions o = options(precision, 1, 0, components);
        const Decoded d = decode(test::encodeLossless(test::losslessSamples(o), o), layoutOf(o));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.messages.headers, std::vector<std::string>{text});
    }
}

// Into a two-byte layout, an 8-bit sample is written with a zero high byte, which matches
// `rawImage(samples, 2)`.
TEST(LosslessJpeg, EightBitPrecisionWidensIntoSixteenBitLayout) {
    const LosslessOptions o = options(8, 1);
    const std::vector<int> samples = test::losslessSamples(o);
    FrameLayout layout = layoutOf(o);
    layout.bytesPerSample = 2;
    const Decoded d = decode(test::encodeLossless(samples, o), layout);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.pixels == rawImage(samples, 2));
}

// Position of the marker FF `code` in the header part of a stream.
std::size_t markerAt(const Bytes& stream, std::uint8_t code) {
    for (std::size_t i = 0; i + 1 < stream.size(); ++i)
        if (stream[i] == 0xFF && stream[i + 1] == code)
            return i;
    throw std::runtime_error("marker not in the stream");
}

struct BrokenCase {
    const char* name;
    std::function<void(Bytes&)> breakIt;
    std::vector<std::string> errors; // in order
    bool decodes;
    // The default is 8 bits, predictor 1 and a restart every 4 rows. That puts a DRI segment and
    // markers 0xD0 to 0xD3 in the 19-row stream for the cases that patch them.
    LosslessOptions options = ::gravon::options(8, 1, 4);
};

class LosslessBrokenStreams : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(LosslessBrokenStreams, ReportTheirFaultAndStayInsideTheImage) {
    const BrokenCase& c = GetParam();
    Bytes stream = test::encodeLossless(test::losslessSamples(c.options), c.options);
    c.breakIt(stream);
    const Decoded d = decode(stream, layoutOf(c.options));
    // `decodes` is whether the decoder returns success, even when the error list is not empty.
    EXPECT_EQ(d.ok, c.decodes);
    EXPECT_EQ(d.messages.errors, c.errors);
}

// `offset` counts from the marker's 0xFF byte. In the frame header, as `encodeLossless` writes it,
// 3 is the low length byte, 4 the precision, 5 and 6 the height, 7 and 8 the width, 9 the
// component count and 11 the first sampling byte.
void patch(Bytes& s, std::uint8_t marker, std::size_t offset, std::uint8_t value) {
    s[markerAt(s, marker) + offset] = value;
}

void insertAt(Bytes& s, std::uint8_t marker, const Bytes& bytes) {
    s.insert(s.begin() + std::ptrdiff_t(markerAt(s, marker)), bytes.begin(), bytes.end());
}

INSTANTIATE_TEST_SUITE_P(
    LosslessJpeg, LosslessBrokenStreams,
    ::testing::Values(
        BrokenCase{"NoStartOfImage", [](Bytes& s) { s[1] = 0xD9; }, {"Not a JPEG file\n"}, false},
        BrokenCase{"EndBeforeAnyScan",
                   [](Bytes& s) {
                       // Cuts the stream at the scan header and ends it with EOI, so no scan is
                       // ever reached.
                       s.resize(markerAt(s, 0xDA));
                       s.insert(s.end(), {0xFF, 0xD9});
                   },
                   {"Empty JPEG file\n"},
                   false},
        BrokenCase{"StreamCutInsideTheHeader",
                   [](Bytes& s) { s.resize(markerAt(s, 0xC3) + 6); },
                   {"Bogus SOF length"},
                   false},
        BrokenCase{"TooManyHuffmanCounts",
                   [](Bytes& s) {
                       // Offsets 5 and 6 are the counts of 1- and 2-bit codes. Setting both to 200
                       // claims 417 symbols, while the segment's length still carries 17.
                       patch(s, 0xC4, 5, 200);
                       patch(s, 0xC4, 6, 200);
                   },
                   {"Bogus DHT counts"},
                   false},
        BrokenCase{"OverfullHuffmanCodes",
                   [](Bytes& s) { patch(s, 0xC4, 5, 3); },
                   {"Bogus DHT counts"},
                   false},
        BrokenCase{"HuffmanIndexOutOfRange",
                   [](Bytes& s) { patch(s, 0xC4, 4, 0x05); },
                   {"Bogus DHT index 5"},
                   false},
        BrokenCase{"AcClassHuffmanTable",
                   [](Bytes& s) { patch(s, 0xC4, 4, 0x10); },
                   {"Huffman table for lossless JPEG is not defined.\n"},
                   true},
        BrokenCase{"RestartDefinitionLength",
                   [](Bytes& s) { patch(s, 0xDD, 3, 5); },
                   {"Bogus length in DRI"},
                   false},
        BrokenCase{"QuantisationTable",
                   [](Bytes& s) {
                       // Inserts a quantisation table segment before the frame header. It is
                       // reported, but decoding still succeeds.
                       insertAt(s, 0xC3, {0xFF, 0xDB, 0x00, 0x04, 0x00, 0x01});
                   },
                   {"Not a lossless JPEG file.\n"},
                   true},
        BrokenCase{"RestartMarkerBeforeTheFrame",
                   [](Bytes& s) {
                       // A bare restart marker before the frame only draws a warning.
                       insertAt(s, 0xC3, {0xFF, 0xD3});
                   },
                   {"Warning: unexpected marker 0xd3"},
                   true},
        BrokenCase{"PrecisionOne",
                   [](Bytes& s) { patch(s, 0xC3, 4, 1); },
                   {"Unsupported JPEG data precision"},
                   false},
        BrokenCase{"PrecisionSeventeen",
                   [](Bytes& s) { patch(s, 0xC3, 4, 17); },
                   {"Unsupported JPEG data precision"},
                   false},
        BrokenCase{"ZeroWidth",
                   [](Bytes& s) {
                       // Offsets 7 and 8 are the width bytes; zeroing both gives a width of 0.
                       patch(s, 0xC3, 7, 0);
                       patch(s, 0xC3, 8, 0);
                   },
                   {"Empty JPEG image (DNL not supported)"},
                   false},
        BrokenCase{"FrameHeaderLength",
                   [](Bytes& s) { patch(s, 0xC3, 3, 12); },
                   {"Bogus SOF length"},
                   false},
        BrokenCase{"Downsampling",
                   [](Bytes& s) { patch(s, 0xC3, 11, 0x21); },
                   {"Error: Downsampling is not supported.\n"},
                   false},
        BrokenCase{"OtherFrameType",
                   [](Bytes& s) { patch(s, 0xC3, 1, 0xC2); },
                   {"Unsupported SOF marker type 0xc2", "Invalid component number in SOS"},
                   false},
        BrokenCase{"ScanHeaderLength",
                   [](Bytes& s) { patch(s, 0xDA, 3, 9); },
                   {"Bogus SOS length"},
                   false},
        BrokenCase{"ScanComponentUnknown",
                   [](Bytes& s) { patch(s, 0xDA, 5, 9); },
                   {"Invalid component number in SOS"},
                   false},
        BrokenCase{"ScanTableUndefined",
                   [](Bytes& s) { patch(s, 0xDA, 6, 0x20); },
                   {"Error: Use of undefined Huffman table\n"},
                   false},
        BrokenCase{"UndefinedPredictor",
                   [](Bytes& s) { patch(s, 0xDA, 7, 9); },
                   {"Warning: Undefined PSV\n"},
                   true},
        BrokenCase{"RestartMarkerMissing",
                   [](Bytes& s) {
                       // Removes the first restart marker's two bytes from the scan data.
                       const std::size_t at = markerAt(s, 0xD0);
                       s.erase(s.begin() + std::ptrdiff_t(at), s.begin() + std::ptrdiff_t(at) + 2);
                   },
                   {"Error: Corrupt JPEG data.  Exiting...\n"},
                   false},
        BrokenCase{"RestartMarkerOutOfSequence",
                   [](Bytes& s) { patch(s, 0xD1, 1, 0xD4); },
                   {"Error: Corrupt JPEG data.  Exiting...\n"},
                   false},
        BrokenCase{"SecondScan",
                   [](Bytes& s) {
                       // Drops EOI, appends a second scan header for component 1, and ends with
                       // EOI again.
                       s.resize(s.size() - 2);
                       s.insert(s.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x00,
                                          0x00, 0xFF, 0xD9});
                   },
                   {"Warning: multiple scans detected in JPEG file\n",
                    "         not currently supported\n", "         ignoring extra scans\n"},
                   true},
        BrokenCase{"TruncatedScanData",
                   [](Bytes& s) { s.resize(markerAt(s, 0xDA) + 30); },
                   {},
                   true,
                   ::gravon::options(8, 1)},
        BrokenCase{"GarbageScanData",
                   [](Bytes& s) {
                       // The scan header is 10 bytes from its 0xFF for one component, so every
                       // scan data byte becomes 0xFF.
                       const std::size_t data = markerAt(s, 0xDA) + 10;
                       std::fill(s.begin() + std::ptrdiff_t(data), s.end(), 0xFF);
                   },
                   {"Error: Corrupt JPEG data.  Exiting...\n"},
                   false},
        BrokenCase{"TwoComponents",
                   [](Bytes& s) {
                       patch(s, 0xC3, 9, 2);
                       patch(s, 0xC3, 3, 14);
                   },
                   {"Error: Unsupported image format.\n"},
                   false,
                   ::gravon::options(8, 1, 0, 2)},
        BrokenCase{"FrameOfAnotherSize",
                   [](Bytes& s) { patch(s, 0xC3, 6, 18); },
                   {frameDoesNotMatchImage},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan data is cut after its header and replaced by stuffed 0xFF bytes, giving runs of one
// bits. No 13-bit code is all ones, so each run is a bad code. It is reported once, and each
// sample takes a zero difference.
TEST(LosslessJpeg, BadHuffmanCodesCountAsZeroAndAreReportedOncePerFrame) {
    LosslessOptions o = options(8, 1);
    Bytes stream = test::encodeLossless(test::losslessSamples(o), o);
    // All-ones codes are not in the table.
    const std::size_t data = markerAt(stream, 0xDA) + 10;
    stream.resize(data);
    stream.insert(stream.end(), {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xD9});
    const Decoded d = decode(stream, layoutOf(o));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.messages.errors, std::vector<std::string>{"Corrupt JPEG data: bad Huffman code"});
    // Every sample after the good data took a zero difference from its predictor.
    EXPECT_EQ(d.pixels.back(), d.pixels[d.pixels.size() - 2]);
}

// A 12-bit stream into a layout of one byte per sample is refused with the frame mismatch error
// rather than decoded into a buffer that is too small.
TEST(LosslessJpeg, DeeperPrecisionThanTheLayoutIsRefused) {
    const LosslessOptions o = options(12, 1);
    FrameLayout layout = layoutOf(o);
    layout.bytesPerSample = 1;
    const Decoded d = decode(test::encodeLossless(test::losslessSamples(o), o), layout);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.messages.errors, std::vector<std::string>{frameDoesNotMatchImage});
}

} // namespace
} // namespace gravon
