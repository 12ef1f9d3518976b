// The ultrasound cine loop: a beating chamber in a B-mode sector with colour flow and an ECG strip.
#include "deterministic_noise.h"
#include "sample_catalogue.h"
#include "sample_images.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korva::samplestudy {
namespace {

// Frames are 160 columns by 120 rows. Rows 104 to 119 hold the ECG strip and the rows above it
// hold the sector.
constexpr int kColumns = 160;
constexpr int kRows = 120;
// At 40 ms per frame the loop plays at 25 frames a second. The heart rate written below is 60000 /
// (15 × 40) = 100.
constexpr int kFrameTimeMs = 40;
// 100 beats per minute at 40 ms frames: the 30-frame loop holds two whole beats.
constexpr int kBeatFrames = 15;
// The ECG cursor sweeps the strip once in two beats, whatever the length of the loop.
constexpr int kSweepFrames = 2 * kBeatFrames;
// With the baseline at row 113, the tallest trace point (height 8) reaches row 105 and the dip
// (−2) reaches row 115, so the whole trace stays inside the strip.
constexpr int kStripTop = 104;
constexpr int kStripBaseline = 113;

const Series kUsSeries{1, "US", "Echo phantom cine", UID_UltrasoundMultiframeImageStorage, false};

struct Rgb {
    std::uint8_t r, g, b;
};

// The value is rounded before it is clamped, so 255.6 becomes 256 and then 255, and −3.2 becomes
// 0.
std::uint8_t byte(double value) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

Rgb grey(double value) {
    const std::uint8_t v = byte(value);
    return {v, v, v};
}

// Gives the trace height above the baseline, repeating every 40 columns, so the 160-column strip
// shows four cycles. The shape is a rise of 3 at phase 18, a spike of 8 at 19–20, a dip of −2 at
// 21 and a bump of 2 at 28–32. Every other phase is flat.
int ecgHeight(int column) {
    const int phase = column % 40;
    if (phase == 18)
        return 3;
    if (phase == 19 || phase == 20)
        return 8;
    if (phase == 21)
        return -2;
    if (phase >= 28 && phase <= 32)
        return 2;
    return 0;
}

// The trace is checked first, so it wins where it crosses the cursor. The cursor column is (frame
// % 30) × 160 / 30: frame 0 gives column 0, frame 15 gives 80 and frame 30 wraps back to 0.
Rgb stripPixel(int frame, int r, int c) {
    if (r == kStripBaseline - ecgHeight(c))
        return {0, 220, 0};
    if (c == (frame % kSweepFrames) * kColumns / kSweepFrames)
        return grey(90);
    return grey(0);
}

// The sector's apex lies 8 rows above the image, on the centre column. A pixel is black if it is
// more than 0.62 rad from vertical or if its radius falls outside 12 to 100. For example, r = 0, c
// = 80 gives radius 8, which is black.
Rgb sectorPixel(int frame, int r, int c) {
    const double dx = c - kColumns / 2.0;
    const double dy = r + 8.0;
    const double radius = std::hypot(dx, dy);
    if (std::fabs(std::atan2(dx, dy)) > 0.62 || radius < 12.0 || radius > 100.0)
        return grey(0);

    // One full phase cycle takes 15 frames. The semi-axes swing between 17–27 columns (a) and
    // 22–34 rows (b), on an ellipse centred at column 80, row 58.
    const double phase = 2.0 * std::numbers::pi * frame / kBeatFrames;
    const double a = 22.0 + 5.0 * std::sin(phase);
    const double b = 28.0 + 6.0 * std::sin(phase);
    // d is the squared elliptical distance, with d = 1 on the ellipse itself. The bands are: d ≥
    // 1.8 is speckled tissue, 1 to 1.8 is the bright wall, 0.6 to 1 is dark blood without colour,
    // and d < 0.6 is colour flow.
    const double d = std::pow(dx / a, 2) + std::pow((r - 58.0) / b, 2);
    // The first noise term changes with the frame. The second always uses frame 0, so part of the
    // speckle stays in place from frame to frame.
    const double speckle = 55.0 + 30.0 * noiseAt(5, frame, r, c) + 20.0 * noiseAt(6, 0, r, c);
    // Echoes fade linearly with depth: radius 12 keeps 0.952 of the brightness and radius 100
    // keeps 0.6.
    const double attenuation = 1.0 - radius / 250.0;
    if (d >= 1.8)
        return grey(speckle * attenuation);
    if (d >= 1.0)
        return grey((150.0 + 40.0 * noiseAt(7, frame, r, c)) * attenuation);
    if (d >= 0.6)
        return grey(8.0 + 6.0 * noiseAt(8, frame, r, c));
    // Blood flows in while the chamber grows (red) and out while it shrinks (blue).
    const double velocity = std::cos(phase);
    // Brightest at the centre with full velocity: d = 0 and |cos| = 1 give 230. The level falls
    // towards 80 as d nears 0.6. Since cos is positive while sin rises, red marks the growing half
    // of each beat.
    const std::uint8_t level = byte(80.0 + 150.0 * std::fabs(velocity) * (1.0 - d / 0.6));
    return velocity >= 0 ? Rgb{level, 20, 20} : Rgb{20, 40, level};
}

Rgb pixelAt(int frame, int r, int c) {
    if (r >= kStripTop)
        return stripPixel(frame, r, c);
    // The ticks are tested before the sector, so they would draw over it where the two overlap.
    if (c >= 2 && c < 5 && r % 10 == 0)
        return grey(200); // depth scale, one tick per centimetre
    return sectorPixel(frame, r, c);
}

} // namespace

// Any frames ≥ 1 is accepted. Frame f draws beat phase f % 15 and cursor f % 30, so a 30-frame
// loop repeats seamlessly. colourByPlane chooses how each frame's RGB bytes are laid out, and
// nothing else changes.
std::unique_ptr<DcmDataset> makeUsCine(int instance, int frames, bool colourByPlane) {
    if (frames < 1)
        throw std::invalid_argument("a cine loop needs frames");
    auto ds = std::make_unique<DcmDataset>();
    putCommonModules(*ds, kUsStudy, kUsSeries, instance);

    putString(*ds, DCM_ImageType, "ORIGINAL\\PRIMARY\\PEDIATRIC\\0011");
    putString(*ds, DCM_PatientOrientation, "");
    putString(*ds, DCM_BodyPartExamined, "HEART");
    // 60000 / (15 × 40) = 100.
    putString(*ds, DCM_HeartRate, std::to_string(60000 / (kBeatFrames * kFrameTimeMs)));
    putString(*ds, DCM_TransducerData, "");
    // The last field follows colourByPlane, 1 or 0, matching the byte layout written in the loop
    // below.
    putPixelFormat(*ds, {kRows, kColumns, 3, "RGB", 8, 8, 0,
                         static_cast<std::uint16_t>(colourByPlane ? 1 : 0)});
    putString(*ds, DCM_NumberOfFrames, std::to_string(frames));
    // The Frame Increment Pointer names Frame Time, whose value is written just after. A failure
    // to insert it throws rather than returning a dataset without it.
    if (ds->putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_FrameTime).bad())
        throw std::runtime_error("cannot set the frame increment pointer");
    putString(*ds, DCM_FrameTime, std::to_string(kFrameTimeMs));
    // 1000 / 40 = 25 frames per second, written both as the cine rate and as the recommended
    // display rate.
    putString(*ds, DCM_CineRate, std::to_string(1000 / kFrameTimeMs));
    putString(*ds, DCM_RecommendedDisplayFrameRate, std::to_string(1000 / kFrameTimeMs));
    putUint16(*ds, DCM_PreferredPlaybackSequencing, 0);

    const std::size_t plane = static_cast<std::size_t>(kRows) * kColumns;
    // Each frame is 19200 × 3 = 57600 bytes, so 30 frames need 1,728,000 bytes.
    std::vector<std::uint8_t> pixels(plane * 3 * frames);
    for (int f = 0; f < frames; ++f) {
        // Both layouts give frame f the same contiguous 57600-byte block, so frame boundaries sit
        // at the same offsets whichever layout is chosen.
        std::uint8_t* out = pixels.data() + plane * 3 * f;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const Rgb p = pixelAt(f, r, c);
                const std::size_t i = static_cast<std::size_t>(r) * kColumns + c;
                // Planar layout writes three separate 19200-byte planes per frame. For pixel i = 1
                // the bytes are 1, 19201 and 38401.
                if (colourByPlane) {
                    out[i] = p.r;
                    out[plane + i] = p.g;
                    out[2 * plane + i] = p.b;
                } else {
                    // Interleaved layout writes one R,G,B triple per pixel. For pixel i = 1 the
                    // bytes are 3, 4 and 5.
                    out[3 * i] = p.r;
                    out[3 * i + 1] = p.g;
                    out[3 * i + 2] = p.b;
                }
            }
        }
    }
    putPixelData(*ds, pixels);
    return ds;
}

} // namespace korva::samplestudy
