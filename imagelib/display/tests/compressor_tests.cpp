/*
 * Tests the compressor path: kvOpenCompressor shows a scripted compressor choice for a bitmap, and
 * gravon::compressDib then yields a Motion JPEG packed bitmap only while a Motion JPEG choice is
 * open. The fixture queues answers into a ScriptedUi and reads back the bitmap format each choice
 * was shown with. A test must script an answer before an open that asks, and open before
 * compressing. TearDown closes the compressor so no choice carries into the next test.
 */
#include "imagelib/display/compressor.h"
#include "imagelib/display/dibcompressor.h"

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace gravon::test;

namespace {

// A 16 x 8 grey bitmap of 236 levels: white top half, black bottom half.
Block greyFrame() {
    // Entry i is grey i * 255 / 235, so index 0 is black and index 235 is white (235 * 255 / 235 =
    // 255).
    std::vector<std::uint32_t> table(236);
    for (std::uint32_t i = 0; i < 236; ++i)
        table[i] = (i * 255 / 235) * 0x010101;
    std::vector<std::uint32_t> pixels(16 * 8, 0);
    // The first 64 pixels, four rows of 16, take index 235; the remaining 64 stay at index 0.
    std::fill(pixels.begin(), pixels.begin() + 16 * 4, 235);
    return makeDib(16, 8, 8, table, pixels);
}

class CompressorTest : public ::testing::Test {
protected:
    // Closing here keeps a Motion JPEG choice made by one test from compressing frames in the
    // next.
    void TearDown() override { kvCloseCompressor(); }
    // The next compressor choice answers `answer`.
    void script(std::optional<KvCompressorChoice> answer) {
        // Answers are queued in order; std::nullopt plays the part of a cancelled choice.
        ui.compressorAnswers.push_back(answer);
    }
    // The bitmap width the last choice was asked for, -1 when the format was unknown.
    long shownWidth() const {
        // Needs at least one recorded request; the format is empty when the compressor was opened
        // for a null bitmap.
        const auto& format = ui.compressorRequests.back();
        return format ? format->biWidth : -1;
    }
    platform::ScriptedUi ui;
};

TEST_F(CompressorTest, MotionJpegFrameIsAnMjpgHeaderFollowedByAnUprightJpeg) {
    Block frame = greyFrame();
    script(KvCompressorChoice{kvMotionJpegHandler, 90});
    // The second argument 1 makes the open show the choice and so consume the scripted answer.
    ASSERT_EQ(kvOpenCompressor(frame.get(), 1), 1);
    EXPECT_EQ(shownWidth(), 16);
    EXPECT_EQ(gravon::chosenCompressorHandler(), kvMotionJpegHandler);

    Block compressed(gravon::compressDib(frame.get()));
    ASSERT_TRUE(compressed);
    const platform::BITMAPINFOHEADER header = headerOf(compressed.get());
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 16);
    EXPECT_EQ(header.biHeight, 8);
    EXPECT_EQ(header.biCompression, kvFourCC('M', 'J', 'P', 'G'));
    EXPECT_EQ(header.biClrUsed, 0u);
    const std::vector<std::uint8_t> bytes = bytesOf(compressed.get());
    // The result is the 40-byte header followed directly by biSizeImage bytes of JPEG data.
    ASSERT_EQ(bytes.size(), 40 + header.biSizeImage);
    // FF D8 and FF D9 are the JPEG start-of-image and end-of-image markers.
    EXPECT_EQ(bytes[40], 0xFF);
    EXPECT_EQ(bytes[41], 0xD8);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes.back(), 0xD9);

    QImage decoded;
    ASSERT_TRUE(
        decoded.loadFromData(bytes.data() + 40, static_cast<int>(header.biSizeImage), "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(16, 8));
    // Row 1 lies in the white half and row 6 in the black half; the margins of 15 allow for JPEG
    // loss.
    EXPECT_GT(qGray(decoded.pixel(8, 1)), 240);
    EXPECT_LT(qGray(decoded.pixel(8, 6)), 15);
}

TEST_F(CompressorTest, BitmapsStayUncompressedWithoutAMotionJpegChoice) {
    Block frame = greyFrame();
    // Cancel: no record, and 0.
    script(std::nullopt);
    EXPECT_EQ(kvOpenCompressor(frame.get(), 1), 0);
    EXPECT_EQ(gravon::chosenCompressorHandler(), 0u);
    EXPECT_EQ(gravon::compressDib(frame.get()), nullptr);
    // Not asked: a record without a compressor.
    EXPECT_EQ(kvOpenCompressor(frame.get(), 0), 1);
    EXPECT_EQ(gravon::compressDib(frame.get()), nullptr);
    // Full frames chosen.
    script(KvCompressorChoice{kvFullFramesHandler, 75});
    EXPECT_EQ(kvOpenCompressor(frame.get(), 1), 1);
    EXPECT_EQ(gravon::chosenCompressorHandler(), kvFullFramesHandler);
    EXPECT_EQ(gravon::compressDib(frame.get()), nullptr);
    // Closed after a Motion JPEG choice.
    script(KvCompressorChoice{kvMotionJpegHandler, 75});
    EXPECT_EQ(kvOpenCompressor(frame.get(), 1), 1);
    kvCloseCompressor();
    EXPECT_EQ(gravon::compressDib(frame.get()), nullptr);
}

TEST_F(CompressorTest, UnusableBitmapsAreLeftAsTheyAre) {
    script(KvCompressorChoice{kvMotionJpegHandler, 75});
    // A null bitmap still opens and still asks, but the choice is shown with no format.
    ASSERT_EQ(kvOpenCompressor(nullptr, 1), 1);
    EXPECT_EQ(shownWidth(), -1);
    // Sixty-four 0xFF bytes do not describe a usable bitmap.
    Block garbage = blockOf(std::vector<std::uint8_t>(64, 0xFF));
    EXPECT_EQ(gravon::compressDib(nullptr), nullptr);
    EXPECT_EQ(gravon::compressDib(garbage.get()), nullptr);
    // A frame that is already compressed is not compressed again.
    Block frame = greyFrame();
    Block compressed(gravon::compressDib(frame.get()));
    ASSERT_TRUE(compressed);
    // The input is MJPG-compressed, so compressDib returns null for it.
    EXPECT_EQ(gravon::compressDib(compressed.get()), nullptr);
}

} // namespace
