// Build AVI on real documents: the movie ffprobe and ffmpeg read back against the frames the
// view shows, the frame-rate and file-name rules, the busy flag and title while it runs, and
// the ways out (no file name, no compressor).
#include "exportfixture.h"

#include "viewer/core/avibuild.h"
#include "viewer/core/childframe.h"
#include "viewer/core/commandids.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "imagelib/gravon32.h"
#include "korva_test_support.h"
#include "platform/ui.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace tavion {
namespace {

using test::TestImage;
using test::largestDifference;

// Exercises the movie export end to end. The frame-rate and output-name rules are checked from
// tables. The fixture tests write a multi-frame image, open it in a view and queue scripted
// answers for the file and compressor prompts. They then run the build command and read the movie
// back twice: ffprobe reports stream layout, codec, size, rate and frame count, and ffmpeg decodes
// raw RGB frames that are compared pixel by pixel with what the view shows. The scripted ui
// records messages, titles and event pumps, and the tests check these after each build, along with
// the document's busy flag and title.
TEST(AviRules, FramesPerSecondAndFileName) {
    // Expected rates follow 1000 divided by the frame time, rounded: 40 gives 25, 33.3 gives 30.03
    // so 30, and 100 gives 10. A time of 0 or 1, which would give no rate or 1000, expects the
    // default 25.
    const struct {
        double frameTime;
        int expected;
    } rates[] = {{40.0, 25}, {33.3, 30}, {0.0, 25}, {1.0, 25}, {100.0, 10}};
    for (const auto& rate : rates)
        EXPECT_EQ(aviFramesPerSecond(rate.frameTime), rate.expected) << rate.frameTime;

    // An extension is added unless the name already ends in "avi" or "AVI". The mixed-case ".Avi"
    // gets a second ".avi", and "navi", whose last three letters are "avi", is kept unchanged even
    // without a dot.
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"/m/loop", "/m/loop.avi"},
                 {"/m/loop.avi", "/m/loop.avi"},
                 {"/m/loop.AVI", "/m/loop.AVI"},
                 {"/m/loop.Avi", "/m/loop.Avi.avi"},
                 {"/m/navi", "/m/navi"}};
    for (const auto& name : names)
        EXPECT_EQ(aviPathWithExtension(QString::fromLatin1(name.chosen)),
                  QString::fromLatin1(name.written));
}

// The streams field collects each codec_type followed by a space, so a file with one video stream
// reads "video ". The other fields hold the last value ffprobe printed for their key.
struct Probe {
    std::string streams;
    std::string codec;
    int width = 0;
    int height = 0;
    std::string rate;
    int frames = 0;
};

// Passing -count_frames makes ffprobe decode the stream, so nb_read_frames is a decoded count
// rather than a header value. The output is printed as plain key=value lines, one per field.
Probe probe(const std::filesystem::path& path) {
    const auto result = korva::test::runCommand(
        {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
         "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames", "-of",
         "default=noprint_wrappers=1", path.string()});
    // A failed run is reported with its output, but parsing still goes on, leaving zeros and empty
    // strings that fail the later checks too.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Probe probe;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        // Lines without '=' carry no field and are skipped.
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "codec_type")
            probe.streams += value + " ";
        else if (key == "codec_name")
            probe.codec = value;
        else if (key == "width")
            probe.width = std::stoi(value);
        else if (key == "height")
            probe.height = std::stoi(value);
        else if (key == "r_frame_rate")
            probe.rate = value;
        else if (key == "nb_read_frames")
            probe.frames = std::stoi(value);
    }
    return probe;
}

// Every frame decoded by ffmpeg, as RGB images.
std::vector<QImage> decode(const std::filesystem::path& movie, QSize size) {
    // The raw dump is written beside the movie, and -y lets each call overwrite the dump left by
    // an earlier case in the same directory.
    const auto raw = movie.parent_path() / "decoded.rgb";
    const auto result = korva::test::runCommand({"ffmpeg", "-v", "error", "-y", "-i",
                                                 movie.string(), "-f", "rawvideo", "-pix_fmt",
                                                 "rgb24", raw.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string bytes = test::readBytes(raw);
    // Packed RGB24 takes three bytes per pixel, with no row padding: 62 × 40 × 3 = 7440 bytes per
    // frame.
    const std::size_t frameBytes = std::size_t(size.width()) * size.height() * 3;
    std::vector<QImage> frames;
    // Only whole frames are taken, and a trailing partial frame is dropped. The caller compares
    // the count against the shown frames.
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        QImage frame(reinterpret_cast<const uchar*>(bytes.data() + at), size.width(),
                     size.height(), size.width() * 3, QImage::Format_RGB888);
        // The QImage above only wraps the string's buffer, which is freed on return, so each frame
        // is deep-copied before it is kept.
        frames.push_back(frame.copy());
    }
    return frames;
}

class AviBuildTest : public test::ExportViewTest {
protected:
    // Each call overwrites the same loop.dcm, which is why every case expects that document title.
    void open(const TestImage& described) {
        const auto path = dir / "loop.dcm";
        test::writeGreyImage(path, described);
        ExportViewTest::open(path);
    }
    // The answers are queued before the command runs: the chosen name has no extension, and the
    // returned path adds ".avi" as aviPathWithExtension does. Stdout is kept in log.
    std::filesystem::path build(std::optional<platform::CompressorChoice> compressor,
                                const std::string& name = "movie") {
        const auto movie = dir / name;
        ui.fileAnswers.push_back({QString::fromStdString(movie.string()), 1});
        ui.compressorAnswers.push_back(compressor);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(view->onCommand(CmdBuildAvi));
        log = testing::internal::GetCapturedStdout();
        return movie.string() + ".avi";
    }
    std::string log;
};

TEST_F(AviBuildTest, UncompressedAndMotionJpegMoviesHoldEveryShownFrame) {
    const struct {
        const char* name;
        std::optional<std::string> frameTime;
        platform::CompressorChoice compressor;
        const char* codec;
        const char* rate;
        int tolerance;
    } cases[] = {
        {"full", "40", {platform::kFullFramesHandler, 75}, "rawvideo", "25/1", 0},
        {"mjpeg", "33.3", {platform::kMotionJpegHandler, 90}, "mjpeg", "30/1", 24},
        {"norate", std::nullopt, {platform::kFullFramesHandler, 75}, "rawvideo", "25/1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage described;
        described.columns = 62; // rows padded to 64 bytes in the bitmaps
        described.rows = 40;
        described.frames = 4;
        described.varied = true;
        // A missing frame time still expects "25/1", the same default that a zero time gets in the
        // rate table.
        described.frameTime = c.frameTime;
        open(described);
        const std::vector<QImage> shown = shownFrames();
        // Clearing the titles makes front() the first title set by this build, not one left over
        // from opening.
        ui.titles.clear();
        const auto movie = build(c.compressor, c.name);

        const Probe found = probe(movie);
        // There must be exactly one video stream and no other stream.
        EXPECT_EQ(found.streams, "video ");
        EXPECT_EQ(found.codec, c.codec);
        EXPECT_EQ(found.width, 62);
        EXPECT_EQ(found.height, 40);
        EXPECT_EQ(found.rate, c.rate);
        EXPECT_EQ(found.frames, 4);
        const std::vector<QImage> decoded = decode(movie, QSize(62, 40));
        // ASSERT stops the case here, so the loop below never indexes past either vector.
        ASSERT_EQ(decoded.size(), shown.size());
        // Raw video must match exactly; Motion JPEG at quality 90 is lossy, so any channel may
        // differ by up to 24.
        for (std::size_t m = 0; m < shown.size(); ++m)
            EXPECT_LE(largestDifference(decoded[m], shown[m]), c.tolerance) << "frame " << m;

        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(document->isBusy());
        EXPECT_EQ(document->title(), QStringLiteral("loop.dcm"));
        EXPECT_EQ(document->image().GetDibCompression(), 0);
        // One pumping per frame loaded and one after the loop, all while busy.
        EXPECT_EQ(ui.busyPumps, 5);
        EXPECT_EQ(ui.freePumps, 0);
        ASSERT_FALSE(ui.titles.empty());
        // The first of four frames gives 1/4, so the first progress title reads 25%.
        EXPECT_EQ(ui.titles.front(), QStringLiteral("loop.dcm - Loading and Compressing frames (25%)"));
        EXPECT_EQ(view->currentFrame(), 0);
        // The scripted ui lives for the whole fixture, so its pump counters are reset before the
        // next case.
        ui.busyPumps = 0;
        ui.freePumps = 0;
    }
}

// Each channel stays within a byte: red is 8x up to 232, green is 12y up to 228, and blue is 80f
// up to 160. Raw output can therefore be compared with zero tolerance.
TEST_F(AviBuildTest, ColourFramesKeepTheirColours) {
    const auto path = dir / "colour.dcm";
    test::writeByteImage(path, {.columns = 30, .rows = 20, .frames = 3, .rgb = true,
                                .value = [](int f, int x, int y, int s) {
                                    return s == 0 ? 8 * x : s == 1 ? 12 * y : 80 * f;
                                }});
    ExportViewTest::open(path);
    const std::vector<QImage> shown = shownFrames();
    const auto movie = build(platform::CompressorChoice{platform::kFullFramesHandler, 75}, "rgb");
    const Probe found = probe(movie);
    EXPECT_EQ(found.frames, 3);
    const std::vector<QImage> decoded = decode(movie, QSize(30, 20));
    ASSERT_EQ(decoded.size(), 3u);
    for (std::size_t m = 0; m < 3; ++m)
        EXPECT_EQ(largestDifference(decoded[m], shown[m]), 0) << m;
}

// The first command call gets no file answer and stops there. The build() call gets a name but no
// compressor. Only that second call reaches the compressor prompt, hence exactly one request.
// Afterwards the command is still enabled and nothing was written.
TEST_F(AviBuildTest, CancelledNameOrCompressorWritesNothing) {
    TestImage described;
    described.frames = 3;
    open(described);
    EXPECT_TRUE(view->onCommand(CmdBuildAvi)); // no file name
    const auto movie = build(std::nullopt);    // no compressor chosen
    EXPECT_FALSE(std::filesystem::exists(movie));
    EXPECT_FALSE(document->isBusy());
    EXPECT_EQ(ui.compressorRequests.size(), 1u);
    EXPECT_TRUE(view->commandState(CmdBuildAvi)->enabled);
}

TEST_F(AviBuildTest, AFrameOfABusyDocumentStaysOpen) {
    TestImage described;
    test::writeGreyImage(dir / "busy.dcm", described);
    // The open's console output is captured and thrown away. The frame then takes ownership of the
    // document through the moved unique_ptr.
    auto busy = std::make_unique<CTavionDoc>();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(busy->onOpenDocument(QString::fromStdString((dir / "busy.dcm").string())));
    testing::internal::GetCapturedStdout();
    CTavionDoc* document = busy.get();
    auto* frame = new CChildFrame(std::move(busy));
    frame->show();
    document->setBusy(true);
    // A close is refused while the document is busy, and the frame stays shown.
    EXPECT_FALSE(frame->close());
    document->setBusy(false);
    EXPECT_TRUE(frame->close()); // deletes itself
}

// With a single frame the command is disabled, yet calling it is still reported as handled,
// without ever asking for a file name.
TEST_F(AviBuildTest, SingleFrameImagesHaveNoMovie) {
    open(TestImage{});
    EXPECT_FALSE(view->commandState(CmdBuildAvi)->enabled);
    EXPECT_TRUE(view->onCommand(CmdBuildAvi));
    EXPECT_TRUE(ui.fileRequests.empty());
}

} // namespace
} // namespace tavion
