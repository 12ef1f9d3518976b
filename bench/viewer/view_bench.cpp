// Timed measurements of the image view, each beside a reference in the same run:
//  1. windowing drag on a 2048 x 2048 16-bit CT in a 1024 x 1024 view: one mouse move to the end
//     of its repaint, against DCMTK's DicomImage setWindow + getOutputData + painting the result;
//  2. cine loops of 512 x 512 frames (100 RGB, 200 grey): frames per second at 25 requested and
//     at the shortest interval, the most frames per second stepping can show, and the memory
//     kept over three loops against one raw frame plus every display bitmap;
//  3. the time from starting a process on a CT file to its first painted frame under Xvfb,
//     against gravon32-convert writing the same frame.
// Run through scripts/bench bench_viewer_view; one argument (drag, cine or open) runs only that
// part. The child mode --first-paint FILE is the process measured in 3.
#include "viewer/core/commandids.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tavion::CTavionDoc;
using tavion::CTavionView;

namespace {

// Median and 95th percentile of one set of timings, in whatever unit the caller collected.
struct Spread {
    double median = 0;
    double p95 = 0;
};

// Sorts a copy and picks by index. For n = 200 the median is element 100 and the p95 is element
// 190. For the 7 opening runs, 7 × 95 / 100 = 6, so the p95 is the slowest run. An empty set gives
// zeros.
Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values[values.size() / 2],
            values[std::min(values.size() - 1, values.size() * 95 / 100)]};
}

// Any write failure ends the whole benchmark with exit status 1, so later measurements never run
// on a file that is missing.
void save(DcmFileFormat& file, const fs::path& path) {
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void putCommon(DcmDataset& ds, const char* modality, int columns, int rows) {
    // Room for a 64-character UID and its terminator; dcmGenerateUniqueIdentifier writes a new UID
    // under the given root on each call, so every file gets its own instance UID.
    char uid[100];
    // Secondary capture is the default class; writeBigCt replaces it with the CT class afterwards,
    // so that call must follow this one.
    ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID,
                          dcmGenerateUniqueIdentifier(uid, "1.2.999.5.71.16.9"));
    ds.putAndInsertString(DCM_Modality, modality);
    ds.putAndInsertString(DCM_PatientName, "KORVA^BENCH");
    ds.putAndInsertUint16(DCM_Rows, Uint16(rows));
    ds.putAndInsertUint16(DCM_Columns, Uint16(columns));
}

// A signed CT with Rescale Intercept -1024: a body of soft tissue with noise in air.
fs::path writeBigCt(const fs::path& dir) {
    constexpr int side = 2048;
    std::vector<Sint16> hu(std::size_t(side) * side);
    // The fixed seed makes every run write the same noise and so the same file.
    std::mt19937 random(8559);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - side / 2, dy = y - side / 2;
            // Inside a radius of 900 around the centre (1024, 1024), the stored value ramps as (x
            // + y) % 600 - 100, from -100 to 499. For example, x = y = 1024 gives 2048 % 600 - 100
            // = 148. Outside that disc the value is -1000.
            const int body = dx * dx + dy * dy < 900 * 900 ? (x + y) % 600 - 100 : -1000;
            // Noise of ±40 is added and the result is clamped to -1024..3071. An outside pixel at
            // -1000 - 40 would be -1040, which is stored as -1024.
            hu[std::size_t(y) * side + x] = Sint16(std::clamp(body + noise(random), -1024, 3071));
        }
    DcmFileFormat file;
    DcmDataset& ds = *file.getDataset();
    putCommon(ds, "CT", side, side);
    ds.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds.putAndInsertUint16(DCM_BitsAllocated, 16);
    ds.putAndInsertUint16(DCM_BitsStored, 16);
    ds.putAndInsertUint16(DCM_HighBit, 15);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 1);
    ds.putAndInsertString(DCM_RescaleSlope, "1");
    ds.putAndInsertString(DCM_RescaleIntercept, "-1024");
    // The signed samples are handed over as 16-bit words, 2048 × 2048 = 4,194,304 of them;
    // PixelRepresentation 1 marks them as signed.
    ds.putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<Uint16*>(hu.data()),
                               unsigned(hu.size()));
    const fs::path path = dir / "ct2048.dcm";
    save(file, path);
    return path;
}

// A 512 x 512 loop: a bright disc circling over a gradient, grey or RGB.
fs::path writeCine(const fs::path& dir, int frames, bool rgb) {
    constexpr int side = 512;
    const int samples = rgb ? 3 : 1;
    std::vector<Uint8> pixels(std::size_t(side) * side * samples * frames);
    std::size_t i = 0;
    for (int f = 0; f < frames; ++f) {
        // One full turn over the loop, so the last frame runs back into the first. Frame 0 has its
        // centre at (406, 256), 150 pixels right of the middle.
        const double angle = 6.283185 * f / frames;
        const int cx = side / 2 + int(150 * std::cos(angle));
        const int cy = side / 2 + int(150 * std::sin(angle));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 40 * 40;
                for (int s = 0; s < samples; ++s)
                    pixels[i++] = Uint8(disc ? 255 - 60 * s : (x + y + 40 * s) / 4);
            }
    }
    DcmFileFormat file;
    DcmDataset& ds = *file.getDataset();
    // The modality differs by kind (US for RGB, XA for grey). Unlike the export benchmark's file,
    // no frame time is written.
    putCommon(ds, rgb ? "US" : "XA", side, side);
    ds.putAndInsertString(DCM_PhotometricInterpretation, rgb ? "RGB" : "MONOCHROME2");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, Uint16(samples));
    if (rgb)
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds.putAndInsertUint16(DCM_BitsAllocated, 8);
    ds.putAndInsertUint16(DCM_BitsStored, 8);
    ds.putAndInsertUint16(DCM_HighBit, 7);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    ds.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    const fs::path path = dir / (rgb ? "cine-rgb.dcm" : "cine-grey.dcm");
    save(file, path);
    return path;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // The event is sent with sendEvent, which delivers it synchronously. The handler has therefore
    // run before the call returns, so timing around the call covers the view's whole handling of
    // the event.
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The drag path: 200 moves around the press point.
QPoint dragPoint(int i) {
    // The offsets cycle through 160 × 120 pixels around (512, 512): i = 0 gives (432, 452) and i =
    // 1 gives (439, 463). Both the view and the reference walk the same path.
    return {512 + (i * 7) % 160 - 80, 512 + (i * 11) % 120 - 60};
}

std::unique_ptr<CTavionDoc> openDocument(const fs::path& path) {
    auto document = std::make_unique<CTavionDoc>();
    // A file that does not open ends the benchmark, so every later figure comes from a document
    // that loaded.
    if (!document->onOpenDocument(QString::fromStdString(path.string()))) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return document;
}

Spread viewDrag(const fs::path& file) {
    auto document = openDocument(file);
    CTavionView view(document.get());
    view.onInitialUpdate();
    view.resize(1024, 1024);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    QWidget* area = view.viewport();
    // The right button stays held through all 200 moves. Each move event carries no button of its
    // own, only RightButton in the buttons state, as a real drag does.
    sendMouse(area, QEvent::MouseButtonPress, {512, 512}, Qt::RightButton, Qt::RightButton);
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < 200; ++i) {
        clock.start();
        sendMouse(area, QEvent::MouseMove, dragPoint(i), Qt::NoButton, Qt::RightButton);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    sendMouse(area, QEvent::MouseButtonRelease, dragPoint(199), Qt::RightButton, Qt::NoButton);
    return spread(times);
}

// The reference: what a view built on DicomImage would do for one move.
class ReferenceView : public QWidget {
public:
    // The frame to paint. It wraps DicomImage's output buffer without copying it, so it is only
    // valid until the next getOutputData call.
    QImage picture;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // Only the exposed rectangle is copied. In the 1024 × 1024 view that is the top-left
        // quarter of the 2048 × 2048 picture.
        painter.drawImage(event->rect().topLeft(), picture, event->rect());
    }
};

Spread referenceDrag(const fs::path& file) {
    DicomImage image(file.c_str());
    ReferenceView view;
    view.resize(1024, 1024);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < 200; ++i) {
        const QPoint at = dragPoint(i);
        clock.start();
        // The centre follows x and the width follows y. The first point, (432, 452), gives centre
        // 1064 - 80 - 1024 = -40 and width 400 - 60 = 340.
        image.setWindow(1064 + (at.x() - 512) - 1024, 400 + (at.y() - 512));
        const void* data = image.getOutputData(8);
        view.picture =
            QImage(static_cast<const uchar*>(data), 2048, 2048, 2048, QImage::Format_Grayscale8);
        // repaint paints immediately, before returning. The timed span therefore includes
        // painting, and the buffer is still valid when it is painted.
        view.repaint();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return spread(times);
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // The second field of statm is resident pages; multiplying by pages-to-KiB gives KiB, e.g. ×4
    // with 4096-byte pages.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct CineFigures {
    double fpsAt25 = 0;
    // Frames per second after the speed drag, played long enough for about three loops and never
    // less than 5 seconds.
    double fpsAtMinimum = 0;
    double steppingFps = 0;
    // Highest resident size seen while playing, minus the size just before playing began; it is
    // never negative, since the peak starts at that base.
    long peakGrowthKiB = 0;
    // One raw frame plus a display bitmap for every frame, in KiB, set from the loop's byte
    // counts.
    long expectedKiB = 0;
};

// Frames shown per second while the movie plays for `seconds`.
double playFor(CTavionView& view, double seconds, long& peakKiB) {
    int shown = 0;
    // Counts each frame change and samples resident memory at that moment. The peak therefore
    // reflects memory while frames are being shown.
    const auto connection = QObject::connect(&view, &CTavionView::currentFrameChanged, [&](int) {
        ++shown;
        peakKiB = std::max(peakKiB, residentKiB());
    });
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    // Playback advances only while this nested event loop runs. The single-shot timer ends the
    // loop after the given time.
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    // Disconnecting keeps a later call from counting into a counter that no longer exists. E.g.
    // 250 frames in 10.0 s give 25 fps.
    QObject::disconnect(connection);
    return shown / (clock.nsecsElapsed() / 1e9);
}

CineFigures cine(const fs::path& file, int frames, long frameBytes, long dibBytes) {
    CineFigures figures;
    auto document = openDocument(file);
    CTavionView view(document.get());
    view.onInitialUpdate();
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    QWidget* area = view.viewport();
    // Pending layout and paint work is done before the base memory reading is taken.
    QCoreApplication::processEvents();

    const long base = residentKiB();
    long peak = base;
    view.onCommand(tavion::CmdMovie); // 80 ms, two frames a tick: 25 frames per second
    figures.fpsAt25 = playFor(view, 10.0, peak);
    // The speed drag up to the shortest interval.
    sendMouse(area, QEvent::MouseButtonPress, {100, 400}, Qt::LeftButton, Qt::LeftButton);
    // A drag straight up from y = 400 to y = 0.
    sendMouse(area, QEvent::MouseMove, {100, 0}, Qt::NoButton, Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, {100, 0}, Qt::LeftButton, Qt::NoButton);
    // 2000 / interval is frames a second at two frames a tick, so this is the time for three
    // loops. With a 20 ms interval, 100 frames give 3 × 100 / 100 = 3 s, which max raises to 5.
    const double minimumSeconds = 3.0 * frames / (2000.0 / tavion::kMinimumFrameInterval);
    figures.fpsAtMinimum = playFor(view, std::max(minimumSeconds, 5.0), peak);
    // The movie command toggles playback, so this second call stops the movie started above before
    // stepping begins.
    view.onCommand(tavion::CmdMovie);
    figures.peakGrowthKiB = peak - base;
    // RGB loop: 786,432 + 100 × 786,472 bytes = 77,571 KiB. Grey loop: 262,144 + 200 × 263,208
    // bytes = 51,663 KiB. The integer division drops the remainder.
    figures.expectedKiB = (frameBytes + frames * dibBytes) / 1024;

    // Stepping as fast as the commands go: every frame fetched, converted and painted.
    view.onCommand(tavion::CmdFirstImage);
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i < frames; ++i) {
        view.onCommand(tavion::CmdNextImage);
        // repaint paints synchronously, so each step is timed through its paint. 99 steps in 0.5 s
        // give 198 fps.
        area->repaint();
    }
    figures.steppingFps = (frames - 1) / (clock.nsecsElapsed() / 1e9);
    return figures;
}

double runSeconds(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env) {
    const auto start = std::chrono::steady_clock::now();
    // Each command may run for at most 60 seconds. The time measured is wall time from before the
    // process starts until it returns.
    const auto result = korva::test::runCommand(argv, std::chrono::seconds(60), env);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.exitCode != 0) {
        std::fprintf(stderr, "%s failed: %s\n", argv[0].c_str(), result.output.c_str());
        // A failed run still adds a value to the results: -1, which the caller turns into -1000
        // ms.
        return -1;
    }
    return seconds;
}

void opening(const fs::path& file, const fs::path& dir, const std::string& self) {
    const fs::path convert =
        fs::path(self).parent_path().parent_path() / "bin" / "gravon32-convert";
    // The display number runs from 90 to 489, depending on this process's id.
    const int display = 90 + int(::getpid() % 400);
    korva::test::ChildProcess xvfb({"Xvfb", ":" + std::to_string(display), "-screen", "0",
                                    "1280x1024x24", "-nolisten", "tcp"});
    const std::map<std::string, std::string> env{{"DISPLAY", ":" + std::to_string(display)},
                                                 {"QT_QPA_PLATFORM", "xcb"}};
    // Polls up to 50 times, 100 ms apart, until xdpyinfo reaches the new X server, so that no
    // timed run starts before the server answers.
    for (int i = 0;
         i < 50 &&
         korva::test::runCommand({"xdpyinfo"}, std::chrono::seconds(5), env).exitCode != 0;
         ++i)
        usleep(100000);
    std::vector<double> viewer, reference;
    // The viewer and the converter alternate for 7 rounds, so both see the same machine state. The
    // reference converter writes frame.bmp to the working directory.
    for (int i = 0; i < 7; ++i) {
        viewer.push_back(runSeconds({self, "--first-paint", file.string()}, env) * 1000);
        reference.push_back(
            runSeconds({convert.string(), file.string(), (dir / "frame.bmp").string()}, env) *
            1000);
    }
    const Spread v = spread(viewer), r = spread(reference);
    std::printf("opening %s to the first painted frame (Xvfb, 7 runs): view median %.1f ms "
                "(p95 %.1f) | gravon32-convert median %.1f ms (p95 %.1f)\n",
                file.filename().c_str(), v.median, v.p95, r.median, r.p95);
}

// The measured process: opens the file in a view and ends once its first frame is painted.
int firstPaint(int argc, char** argv) {
    QApplication application(argc, argv);
    CTavionDoc document;
    // Exiting with 1 makes runSeconds report the failure instead of a time.
    if (!document.onOpenDocument(QString::fromLocal8Bit(argv[2])))
        return 1;
    CTavionView view(&document);
    struct Painted : QObject {
        // On the first paint the filter queues quit rather than quitting at once. The paint then
        // finishes before the event loop exits. The filter returns false so the paint still
        // reaches the viewport.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return false;
        }
    } painted;
    // The filter is installed before show, so the first paint event is seen.
    view.viewport()->installEventFilter(&painted);
    view.onInitialUpdate();
    view.show();
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    // The child mode is chosen before the offscreen platform is set, so the child keeps the xcb
    // platform given in its environment.
    if (argc == 3 && std::string(argv[1]) == "--first-paint")
        return firstPaint(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::test::TempDir dir("tavion-view-bench");
    // Any settings written during the run go into the temporary directory.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path().string()));
    QApplication application(argc, argv);

    // Exactly one argument selects a part. No argument, or any other count, runs all parts.
    const std::string only = argc == 2 ? argv[1] : "";
    const auto wanted = [&](const char* part) { return only.empty() || only == part; };
    // The large CT is written whichever part is chosen, since both the drag and the opening parts
    // use it.
    const fs::path ct = writeBigCt(dir.path());
    if (wanted("drag")) {
        const Spread view = viewDrag(ct);
        const Spread reference = referenceDrag(ct);
        std::printf("windowing drag, 2048x2048 16-bit CT in a 1024x1024 view, 200 moves: "
                    "view median %.2f ms (p95 %.2f) | DicomImage setWindow+getOutputData+paint "
                    "median %.2f ms (p95 %.2f) | ratio %.2f\n",
                    view.median, view.p95, reference.median, reference.p95,
                    view.median / reference.median);
        std::fflush(stdout);
    }

    struct Loop {
        const char* name;
        int frames;
        bool rgb;
        long frameBytes;
        long dibBytes;
    };
    const Loop loops[] = {
        {"100-frame 512x512 RGB", 100, true, 512L * 512 * 3, 40 + 512L * 512 * 3},
        {"200-frame 512x512 grey", 200, false, 512L * 512, 40 + 256 * 4 + 512L * 512},
    };
    // When cine is not wanted, an empty span makes the loop run zero times.
    for (const Loop& loop : wanted("cine") ? loops : std::span<const Loop>()) {
        const CineFigures f = cine(writeCine(dir.path(), loop.frames, loop.rgb), loop.frames,
                                   loop.frameBytes, loop.dibBytes);
        std::printf("cine %s: %.2f fps at 25 requested | %.2f fps at the %d ms minimum interval "
                    "| stepping shows %.0f fps | memory grew %ld KiB over the loops, one raw "
                    "frame + every display bitmap is %ld KiB\n",
                    loop.name, f.fpsAt25, f.fpsAtMinimum, tavion::kMinimumFrameInterval,
                    f.steppingFps, f.peakGrowthKiB, f.expectedKiB);
        std::fflush(stdout);
    }

    const char* sample = std::getenv("KORVA_SAMPLE_DIR");
    // KORVA_SAMPLE_DIR from the environment, when set, takes precedence over the built-in sample
    // directory.
    const fs::path sampleCt = fs::path(sample ? sample : KORVA_SAMPLE_DIR) / "CT" / "CT000001";
    char self[4096] = {};
    // The buffer is zero-filled and at most sizeof - 1 bytes are read, so the path ends with a
    // NUL. If readlink fails, the opening part is skipped.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0 && wanted("open")) {
        // The sample CT is measured only if it exists; the generated CT is always measured.
        if (fs::exists(sampleCt))
            opening(sampleCt, dir.path(), self);
        opening(ct, dir.path(), self);
    }
    return 0;
}
