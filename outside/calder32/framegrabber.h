// Frame grabbers through Video4Linux2: the capture devices present, their frames as images, and
// a short grabbed sequence.
#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calder {

// How many frames one capture grabs.
constexpr int kCaptureFrames = 8;

// The video devices below `directory` ("video" followed by a number) that can capture.
std::vector<std::string> captureDevices(const std::string& directory = "/dev");

// One captured frame of `pixelFormat` (YUYV, RGB24 or GREY) as an 8-bit RGB or grey image; a null
// image when the format is another or `size` is short.
QImage imageFromCaptureFrame(const std::uint8_t* data, std::size_t size, std::uint32_t pixelFormat,
                             int width, int height, int bytesPerLine);

struct CapturedSequence {
    std::vector<QImage> frames;
    QString problem; // why there are none
};

CapturedSequence captureSequence(const std::string& device, int frameCount);

} // namespace calder
