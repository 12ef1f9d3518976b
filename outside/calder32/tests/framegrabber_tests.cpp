// The frame-grabber functions: no capture device on a build machine, and the conversion of the
// frame forms a grabber sends.
#include "contracts/calder32.h"
#include "korva_test_support.h"
#include "outside/calder32/framegrabber.h"
#include "platform/ui.h"

#include <linux/videodev2.h>

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(FrameGrabber, WithoutADeviceCaptureIsOffAndGrabsNothing) {
    korva::test::TempDir dir("calder32-dev");
    std::ofstream(dir / "video0") << "not a device";
    std::ofstream(dir / "videoX") << "not a device";
    EXPECT_TRUE(calder::captureDevices(dir.path().string()).empty());

    if (!calder::captureDevices().empty())
        GTEST_SKIP() << "this machine has a capture device";
    platform::ScriptedUi ui;
    EXPECT_EQ(kvAcqCanCaptureFromMeteor(), 0);
    void** pictures = reinterpret_cast<void**>(&ui); // must be reset
    EXPECT_EQ(kvAcqCaptureSequenceFromMeteor(&pictures), 0);
    EXPECT_EQ(pictures, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No frame grabber was found.");
    EXPECT_EQ(kvAcqCaptureSequenceFromMeteor(nullptr), 0);
}

TEST(FrameGrabber, ConvertsYuyvRgbAndGreyFrames) {
    // Two YUYV pixel pairs per line, two lines, with a padded line: white and black, then a
    // saturated red pair and a mid grey pair.
    const std::vector<std::uint8_t> yuyv = {235, 128, 16,  128, 82,  90,  82,  240, 0, 0,
                                            126, 128, 126, 128, 126, 128, 126, 128, 0, 0};
    const QImage fromYuyv =
        calder::imageFromCaptureFrame(yuyv.data(), yuyv.size(), V4L2_PIX_FMT_YUYV, 4, 2, 10);
    ASSERT_FALSE(fromYuyv.isNull());
    EXPECT_EQ(fromYuyv.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(fromYuyv.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(qRed(fromYuyv.pixel(2, 0)), 255);
    EXPECT_LE(qGreen(fromYuyv.pixel(2, 0)), 2);
    EXPECT_LE(qBlue(fromYuyv.pixel(2, 0)), 2);
    EXPECT_EQ(fromYuyv.pixel(3, 1), qRgb(128, 128, 128));

    const std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(calder::imageFromCaptureFrame(rgb.data(), rgb.size(), V4L2_PIX_FMT_RGB24, 2, 1, 6)
                  .pixel(1, 0),
              qRgb(4, 5, 6));
    const std::vector<std::uint8_t> grey = {9, 8, 7, 6};
    EXPECT_EQ(calder::imageFromCaptureFrame(grey.data(), grey.size(), V4L2_PIX_FMT_GREY, 2, 2, 2)
                  .pixelColor(0, 1)
                  .red(),
              7);

    // Short buffers, odd YUYV widths and other forms give nothing.
    EXPECT_TRUE(
        calder::imageFromCaptureFrame(yuyv.data(), 15, V4L2_PIX_FMT_YUYV, 4, 2, 10).isNull());
    EXPECT_TRUE(calder::imageFromCaptureFrame(yuyv.data(), yuyv.size(), V4L2_PIX_FMT_YUYV, 3, 2, 10)
                    .isNull());
    EXPECT_TRUE(
        calder::imageFromCaptureFrame(yuyv.data(), yuyv.size(), V4L2_PIX_FMT_MJPEG, 4, 2, 10)
            .isNull());
}

} // namespace
