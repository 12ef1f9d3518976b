// Small image files and helpers for the document and view tests: grey images with chosen
// identification and value range, copies of sample-study files, screenshots.
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace tavion::test {

struct TestImage {
    std::optional<std::string> modality = "CT"; // nothing: no Modality attribute
    std::optional<std::string> patientName = "KORVA^TEST";
    int columns = 64;
    int rows = 48;
    int frames = 1;
    int low = 0; // grey values rise from left to right, low to high
    int high = 4095;
    std::optional<std::string> frameTime = std::nullopt; // milliseconds, as written in the file
    // The ramp shifted by row and frame, so that flipped rows and swapped frames show.
    bool varied = false;
};

// A 16-bit MONOCHROME2 Part 10 file.
void writeGreyImage(const std::filesystem::path& path, const TestImage& image);

// An 8-bit MONOCHROME2 (one sample) or RGB (three, interleaved) Part 10 file; `value` gives
// each sample of each pixel.
struct ByteImage {
    int columns = 64;
    int rows = 48;
    int frames = 1;
    bool rgb = false;
    std::function<int(int frame, int x, int y, int sample)> value;
};
void writeByteImage(const std::filesystem::path& path, const ByteImage& image);

// A copy of a file of the sample study (`relative` below it), writable.
std::filesystem::path copySample(const std::string& relative, const std::filesystem::path& dir);

std::string readBytes(const std::filesystem::path& path);

// Saves the widget as <name>.png in KORVA_SCREENSHOT_DIR when that is set.
void saveScreenshot(QWidget& widget, const QString& name);

// Pixels of exactly this colour within `area` of `image`.
int countColour(const QImage& image, const QRect& area, QRgb colour);
// Pixels clearly green (smoothed green text over a grey picture included).
int countGreenish(const QImage& image, const QRect& area);

} // namespace tavion::test
