// Display path of a 2048 x 2048 16-bit frame: windowing into a grey bitmap side by side with
// DCMTK's DicomImage at the same window, zoom x2 by duplication and interpolation, and one
// step of interactive windowing on a linear bitmap.
#include "imagelib/gravon32.h"
#include "platform/globalmem.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 2048;
// 2048 × 2048 = 4,194,304 pixels, computed in std::size_t.
constexpr std::size_t kPixels = std::size_t{kSide} * kSide;
// CT lung/soft tissue window on stored values (HU + 1024).
constexpr int kWindowWidth = 400;
// 1064 is 40 HU + 1024, so the 400-wide window spans stored values 864 to 1264.
constexpr int kWindowCenter = 1064;

// A CT-like frame: 12-bit stored values, a smooth body with noise on top.
const std::vector<std::uint16_t>& frame() {
    // Built once with a fixed seed, so every benchmark and every run sees the same frame. Inside a
    // disc of radius 900 the values run from 1024 to 1623 plus noise of ±40; outside it they are
    // 24. Everything is clamped to the 12-bit range 0 to 4095.
    static const std::vector<std::uint16_t> pixels = [] {
        std::vector<std::uint16_t> values(kPixels);
        std::mt19937 random(8559);
        std::uniform_int_distribution<int> noise(-40, 40);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int dx = x - kSide / 2, dy = y - kSide / 2;
                const int body = dx * dx + dy * dy < 900 * 900 ? 1024 + (x + y) % 600 : 24;
                values[std::size_t(y) * kSide + x] =
                    static_cast<std::uint16_t>(std::clamp(body + noise(random), 0, 4095));
            }
        return values;
    }();
    return pixels;
}

// Frees its handle with platform::globalFree when destroyed, so each benchmark's raw frame is
// released when it returns.
struct GlobalBlock {
    void* handle;
    explicit GlobalBlock(void* h) : handle(h) {}
    ~GlobalBlock() { platform::globalFree(handle); }
};

// Allocates 2 bytes per pixel (8 MiB) and copies the frame in between lock and unlock.
std::unique_ptr<GlobalBlock> rawFrame() {
    auto block = std::make_unique<GlobalBlock>(platform::globalAlloc(kPixels * 2));
    std::memcpy(platform::globalLock(block->handle), frame().data(), kPixels * 2);
    platform::globalUnlock(block->handle);
    return block;
}

// Zero-initialised, so every field except size and bit depth stays 0 until kvMakeWidthLevel or the
// caller sets it.
CRawImgDesc frameDesc() {
    CRawImgDesc desc{};
    desc.width = kSide;
    desc.height = kSide;
    desc.bits = 16;
    return desc;
}

// A rate counter: pixels / 1e6 per iteration, divided by the time. 4,194,304 pixels at 10 ms per
// iteration reads about 419 Mpixel/s.
void countPixels(benchmark::State& state, std::size_t pixels) {
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The frame's range is measured once, as DicomImage measures it once when it reads the frame;
// each turn remaps every pixel into a new bitmap.
void BM_GravonWindowing(benchmark::State& state) {
    auto raw = rawFrame();
    CRawImgDesc measured = frameDesc();
    kvMakeWidthLevel(raw->handle, &measured);
    for (auto _ : state) {
        CRawImgDesc desc = measured;
        desc.windowWidth = kWindowWidth;
        desc.windowCenter = kWindowCenter;
        // Each bitmap is freed in the same iteration, so memory does not grow with the iteration
        // count.
        void* dib = kvMakeDibFromRawImg(raw->handle, &desc, 236);
        benchmark::DoNotOptimize(dib);
        platform::globalFree(dib);
    }
    countPixels(state, kPixels);
}
BENCHMARK(BM_GravonWindowing)->Unit(benchmark::kMillisecond);

// BitsStored 12 and HighBit 11 describe the same 0 to 4095 range as the generated frame.
// DicomImage reads the frame once, outside the loop, and each iteration renders a new 8-bit output
// at the window.
void BM_DcmtkWindowing(benchmark::State& state) {
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset.putAndInsertUint16(DCM_Rows, kSide);
    dataset.putAndInsertUint16(DCM_Columns, kSide);
    dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset.putAndInsertUint16(DCM_BitsStored, 12);
    dataset.putAndInsertUint16(DCM_HighBit, 11);
    dataset.putAndInsertUint16(DCM_PixelRepresentation, 0);
    dataset.putAndInsertUint16Array(DCM_PixelData, frame().data(), kPixels);
    DicomImage image(&dataset, EXS_LittleEndianExplicit);
    if (image.getStatus() != EIS_Normal) {
        state.SkipWithError("DicomImage could not read the frame");
        return;
    }
    for (auto _ : state) {
        image.setWindow(kWindowCenter, kWindowWidth);
        const void* pixels = image.getOutputData(8);
        benchmark::DoNotOptimize(pixels);
    }
    countPixels(state, kPixels);
}
BENCHMARK(BM_DcmtkWindowing)->Unit(benchmark::kMillisecond);

void BM_GravonZoom2(benchmark::State& state) {
    auto raw = rawFrame();
    // The argument 1 times duplication and 0 times interpolation. The label below names which one
    // ran.
    const int duplicate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CRawImgDesc desc = frameDesc();
        void* zoomed = kvZoomRawImg(raw->handle, &desc, 2.0, duplicate);
        benchmark::DoNotOptimize(zoomed);
        platform::globalFree(zoomed);
    }
    state.SetLabel(duplicate ? "duplicate" : "interpolate");
    // Zoom ×2 in each direction writes 4096 × 4096 = 16,777,216 pixels, four times the input.
    countPixels(state, 4 * kPixels);
}
BENCHMARK(BM_GravonZoom2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_GravonWindowingStep(benchmark::State& state) {
    auto raw = rawFrame();
    CRawImgDesc desc = frameDesc();
    // The linear bitmap is made once at full range: width maxValue, centre maxValue / 2. Only
    // kvChangeRawWindowing is timed.
    kvMakeWidthLevel(raw->handle, &desc);
    const long max = desc.maxValue;
    desc.windowWidth = desc.maxValue;
    desc.windowCenter = desc.maxValue / 2;
    GlobalBlock linear(kvMakeDibFromRawImg(raw->handle, &desc, 236));
    long center = kWindowCenter;
    for (auto _ : state) {
        // The centre alternates between 1064 and 1074, so every call is a real window change.
        center = center == kWindowCenter ? kWindowCenter + 10 : kWindowCenter;
        benchmark::DoNotOptimize(kvChangeRawWindowing(linear.handle, kWindowWidth, center, max));
    }
}
BENCHMARK(BM_GravonWindowingStep)->Unit(benchmark::kMicrosecond);

} // namespace

// BENCHMARK_MAIN supplies main and runs every benchmark registered above.
BENCHMARK_MAIN();
