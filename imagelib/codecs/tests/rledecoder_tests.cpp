// The RLE decoder on hand-made frames: segment layout, PackBits runs, odd headers and streams
// that end early or point outside themselves.
#include "imagelib/codecs/rledecoder.h"

#include "codecfixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace gravon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: the lowest byte goes first, so 64 becomes 40 00 00 00.
void putWord(Bytes& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(word >> (8 * i)));
}

// A frame with the usual header (segments from byte 64) followed by the given segments.
Bytes rleFrame(std::initializer_list<Bytes> segments) {
    Bytes frame;
    // Word 0 is the segment count; the segment offsets follow it.
    putWord(frame, std::uint32_t(segments.size()));
    // The header is 16 words (64 bytes), so the first segment starts at 64 and each later one
    // starts right after the previous one.
    std::uint32_t offset = 64;
    for (const Bytes& segment : segments) {
        putWord(frame, offset);
        offset += std::uint32_t(segment.size());
    }
    // Unused offset slots are zero up to the 64-byte header size.
    while (frame.size() < 64)
        putWord(frame, 0);
    for (const Bytes& segment : segments)
        frame.insert(frame.end(), segment.begin(), segment.end());
    return frame;
}

struct Decoded {
    bool ok;
    Bytes pixels;
    test::RecordedMessages messages;
};

Decoded decode(const Bytes& frame, FrameLayout layout) {
    // The output starts zeroed at the layout's full size, so any byte the decoder does not write
    // reads back as 0.
    Decoded result{false, Bytes(layout.bytes()), {}};
    result.ok = decodeRleFrame(frame, layout, result.pixels, result.messages);
    return result;
}

FrameLayout layout(std::uint16_t width, std::uint16_t height, int samples, int bytesPerSample) {
    return FrameLayout{width, height, samples, bytesPerSample};
}

TEST(RleDecoder, MonochromeSegmentIsThePixelsWithLiteralRepeatAndNoOperationRuns) {
    // literal 3, repeat 0x07 four times, no-op, literal 1
    const Bytes frame = rleFrame({{0x02, 1, 2, 3, 0xFD, 0x07, 0x80, 0x00, 9}});
    // PackBits: 0x02 copies 3 literal bytes, 0xFD (-3) repeats the next byte 4 times, 0x80 does
    // nothing, 0x00 copies 1 byte, giving 8 bytes for 4x2.
    const Decoded d = decode(frame, layout(4, 2, 1, 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{1, 2, 3, 7, 7, 7, 7, 9}));
    EXPECT_TRUE(d.messages.diagnostics.empty());
}

TEST(RleDecoder, ThreeSegmentsInterleaveIntoRedGreenBlue) {
    // Each segment is one sample plane: 0xFF (-1) repeats 10 twice for red, green copies 20 and
    // 21, blue repeats 30.
    const Bytes frame = rleFrame({{0xFF, 10}, {0x01, 20, 21}, {0xFF, 30}});
    const Decoded d = decode(frame, layout(2, 1, 3, 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{10, 20, 30, 10, 21, 30}));
}

TEST(RleDecoder, SixteenBitSamplesTakeTheHighByteFromTheFirstSegment) {
    const Bytes frame = rleFrame({{0x01, 0x12, 0xAB}, {0x01, 0x34, 0xCD}});
    const Decoded d = decode(frame, layout(2, 1, 1, 2));
    ASSERT_TRUE(d.ok);
    // Segment 0 holds the high bytes; output is little-endian, so pixel 0 is 0x1234 stored as 34
    // 12.
    EXPECT_EQ(d.pixels, (Bytes{0x34, 0x12, 0xCD, 0xAB}));
}

TEST(RleDecoder, SegmentCountZeroDecodesOneSegment) {
    Bytes frame = rleFrame({{0xFD, 5}});
    // Clears the low byte of the count word, turning count 1 into 0.
    frame[0] = 0;
    const Decoded d = decode(frame, layout(2, 2, 1, 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{5, 5, 5, 5}));
}

TEST(RleDecoder, SegmentsBeyondTheBytesPerPixelAreIgnored) {
    const Bytes frame = rleFrame({{0xFF, 1}, {0xFF, 2}, {0xFF, 3}});
    const Decoded d = decode(frame, layout(2, 1, 1, 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{1, 1}));
}

TEST(RleDecoder, FewerSegmentsThanBytesPerPixelKeepThePixelStride) {
    // One segment for a 16-bit image: it fills the high bytes only and never spills over.
    const Bytes frame = rleFrame({{0x02, 1, 2, 3}});
    const Decoded d = decode(frame, layout(3, 1, 1, 2));
    ASSERT_TRUE(d.ok);
    // The single segment fills the odd (high) bytes; the low bytes keep the zeros that decode
    // started with.
    EXPECT_EQ(d.pixels, (Bytes{0, 1, 0, 2, 0, 3}));
}

TEST(RleDecoder, DubiousHeaderIsReportedAndDecodedAsRead) {
    // Segment 1 at 68 instead of 64: the header is read short and reported.
    Bytes frame;
    putWord(frame, 1);
    putWord(frame, 68);
    // Pads to 68 bytes so the segment sits where the header says; 0xFE (-2) then repeats 4 three
    // times.
    while (frame.size() < 68)
        putWord(frame, 0);
    frame.insert(frame.end(), {0xFE, 4});
    const Decoded d = decode(frame, layout(3, 1, 1, 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{4, 4, 4}));
    ASSERT_EQ(d.messages.diagnostics.size(), 1u);
    EXPECT_EQ(d.messages.diagnostics[0], "?????????? DUBIOUS headerSegTable (14 first) : "
                                         "  1  68  0  0  0  0  0  0  0  0  0  0  0  0");
}

TEST(RleDecoder, HeaderShorterThanTwoWordsFailsWithItsMessage) {
    // One full word plus two bytes of the first offset.
    const Decoded d = decode(Bytes{1, 0, 0, 0, 64, 0}, layout(2, 2, 1, 1));
    EXPECT_FALSE(d.ok);
    ASSERT_EQ(d.messages.diagnostics.size(), 1u);
    EXPECT_EQ(d.messages.diagnostics[0], "LoadRlePixelData(): Error reading Segment table");
}

struct HostileCase {
    const char* name;
    Bytes frame;
    Bytes expected;
};

class RleHostileFrames : public ::testing::TestWithParam<HostileCase> {};

TEST_P(RleHostileFrames, StayInsideTheOutputAndLeaveUnproducedBytesZero) {
    const HostileCase& c = GetParam();
    // A 2x2 8-bit layout, so every case expects exactly 4 bytes.
    const Decoded d = decode(c.frame, layout(2, 2, 1, 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, c.expected);
}

Bytes withSegmentOffset(Bytes frame, std::uint32_t offset) {
    for (int i = 0; i < 4; ++i)
        frame[4 + std::size_t(i)] = std::uint8_t(offset >> (8 * i));
    return frame;
}

// Literal 0x05 asks for 6 bytes with 2 present; 0x81 (-127) repeats 128 times with no byte to
// repeat, or with 6 only until the 4 output bytes are full; an offset past the frame or inside the
// header leaves the output all zero.
INSTANTIATE_TEST_SUITE_P(
    RleDecoder, RleHostileFrames,
    ::testing::Values(
        HostileCase{"TruncatedLiteral", rleFrame({{0x05, 1, 2}}), {1, 2, 0, 0}},
        HostileCase{"TruncatedRepeat", rleFrame({{0x00, 1, 0x81}}), {1, 0, 0, 0}},
        HostileCase{"RunsBeyondTheOutput", rleFrame({{0x81, 6, 0x7F, 1, 2, 3}}), {6, 6, 6, 6}},
        HostileCase{"OffsetPastTheEnd",
                    withSegmentOffset(rleFrame({{0xFD, 1}}), 0xFFFFFFF0u),
                    {0, 0, 0, 0}},
        HostileCase{
            "OffsetIntoTheHeader", withSegmentOffset(rleFrame({{0xFD, 1}}), 0), {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gravon
