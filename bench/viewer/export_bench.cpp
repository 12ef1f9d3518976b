// Build AVI on a 100-frame 512 x 512 RGB loop, in Motion JPEG and uncompressed, beside ffmpeg
// encoding the same frames (raw RGB input) to a Motion JPEG AVI in the same run. Each figure is
// the median of three runs, in seconds, from the command to the closed file.
// Run through scripts/bench bench_viewer_export.
#include "viewer/core/avibuild.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "imagelib/gravon32.h"
#include "korva_test_support.h"
#include "platform/dibimage.h"
#include "platform/ui.h"

#include <dcmtk/dcmdata/dctk.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Frame edge in pixels, used for the DICOM Rows and Columns; the ffmpeg command repeats it as the
// literal 512x512, so a change here must be made there too.
constexpr int kSide = 512;
constexpr int kFrames = 100;
// Runs behind each figure; with 3, median returns the second of the three sorted times.
constexpr int kRuns = 3;

void writeLoop(const fs::path& path) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    data.putAndInsertString(DCM_SOPClassUID, UID_MultiframeTrueColorSecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.999.5.88.1");
    data.putAndInsertString(DCM_Modality, "OT");
    data.putAndInsertUint16(DCM_Rows, kSide);
    data.putAndInsertUint16(DCM_Columns, kSide);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    data.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertString(DCM_NumberOfFrames, std::to_string(kFrames).c_str());
    // A frame time of 40 ms is 25 frames a second, the same rate ffmpeg is given with -r 25.
    data.putAndInsertString(DCM_FrameTime, "40");
    // All frames back to back, each frame row by row, each pixel as interleaved R, G, B
    // (PlanarConfiguration 0): 512 × 512 × 3 × 100 = 78,643,200 bytes.
    std::vector<Uint8> pixels(std::size_t(kSide) * kSide * 3 * kFrames);
    std::size_t at = 0;
    for (int f = 0; f < kFrames; ++f)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Every channel moves with the frame number, so no two frames are equal; & 255
                // wraps the sum into a byte, e.g. x = 255 in frame 1 gives red (255 + 2) & 255 =
                // 1.
                pixels[at++] = Uint8((x + 2 * f) & 255);
                pixels[at++] = Uint8((y + f) & 255);
                pixels[at++] = Uint8(((x ^ y) + 3 * f) & 255);
            }
    data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
}

// Sorts its own copy and returns the upper-middle element; every caller passes kRuns values, so
// the vector is never empty here.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each call opens the file into a new document and view, so no frame or state is reused between
// runs. The movie path and the compressor choice (handler, quality 75) are queued on the scripted
// UI before the clock starts, and only buildAviFile is inside the timed span.
double buildOnce(const fs::path& dicom, const fs::path& movie, std::uint32_t handler) {
    platform::ScriptedUi ui;
    tavion::CTavionDoc document;
    document.onOpenDocument(QString::fromStdString(dicom.string()));
    tavion::CTavionView view(&document);
    view.onInitialUpdate();
    ui.fileAnswers.push_back({QString::fromStdString(movie.string()), 1});
    ui.compressorAnswers.push_back(platform::CompressorChoice{handler, 75});
    QElapsedTimer timer;
    timer.start();
    tavion::buildAviFile(view);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path dicom = root / "loop.dcm";
    writeLoop(dicom);

    // The frames as the view shows them, for ffmpeg.
    const fs::path raw = root / "frames.rgb";
    {
        // Each frame's rows are written without row padding: 512 × 3 = 1536 bytes a row and
        // 786,432 bytes a frame, the layout ffmpeg reads with -pix_fmt rgb24 -s 512x512.
        KVT_DicomImage image(dicom.c_str());
        std::ofstream out(raw, std::ios::binary);
        for (int m = 0; m < image.GetNumber(); ++m) {
            const QImage frame =
                platform::dibImage(image.GetHDib(m)).convertToFormat(QImage::Format_RGB888);
            for (int y = 0; y < frame.height(); ++y)
                out.write(reinterpret_cast<const char*>(frame.constScanLine(y)), frame.width() * 3);
            image.ForgetDib(m);
            image.UnloadData(m);
        }
    }

    std::vector<double> mjpeg, full, ffmpeg;
    for (int run = 0; run < kRuns; ++run) {
        // Every run writes to the same three names and replaces the last run's output (ffmpeg
        // through -y), so the sizes printed below are those of the final run.
        mjpeg.push_back(buildOnce(dicom, root / "mjpeg.avi", platform::kMotionJpegHandler));
        full.push_back(buildOnce(dicom, root / "full.avi", platform::kFullFramesHandler));
        QElapsedTimer timer;
        timer.start();
        // The ffmpeg time includes starting its process. A run that fails is still timed and
        // counted, and its output goes to stderr.
        const auto result = korva::test::runCommand(
            {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "512x512",
             "-r", "25", "-i", raw.string(), "-c:v", "mjpeg", "-q:v", "3", "-threads", "1",
             (root / "ffmpeg.avi").string()});
        ffmpeg.push_back(timer.nsecsElapsed() / 1e9);
        if (result.exitCode != 0)
            std::fprintf(stderr, "ffmpeg failed: %s\n", result.output.c_str());
    }
    std::printf("AVI export, %d frames %dx%d RGB, median of %d runs (seconds)\n", kFrames, kSide,
                kSide, kRuns);
    std::printf("  Build AVI, Motion JPEG (quality 75): %.3f  file %ju bytes\n", median(mjpeg),
                std::uintmax_t(fs::file_size(root / "mjpeg.avi")));
    std::printf("  Build AVI, uncompressed:             %.3f  file %ju bytes\n", median(full),
                std::uintmax_t(fs::file_size(root / "full.avi")));
    std::printf("  ffmpeg rawvideo -> MJPEG AVI (-q:v 3, 1 thread): %.3f  file %ju bytes\n",
                median(ffmpeg), std::uintmax_t(fs::file_size(root / "ffmpeg.avi")));
    return 0;
}
