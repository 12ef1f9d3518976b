// The image object on a 2048 x 2048 16-bit CT file: the bitmap remade after a window change
// (remap of every pixel of the kept raw image), and the first bitmap of a freshly opened file
// (read, stored values, default window, bitmap), each beside DCMTK's DicomImage doing the same
// at the same window.
#include "imagelib/gravon32.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSide = 2048;
constexpr std::size_t kPixels = std::size_t{kSide} * kSide;
// Soft tissue window: centre 40 HU, width 400, i.e. centre 1064 on stored values (HU + 1024).
constexpr int kWindowWidth = 400;
constexpr int kWindowCenterHu = 40;
constexpr int kWindowCenterStored = kWindowCenterHu + 1024;

// A signed CT file with Rescale Intercept -1024: a body of soft tissue with noise in air.
const std::string& ctFile() {
    static const std::string path = [] {
        std::vector<Sint16> hu(kPixels);
        std::mt19937 random(8559);
        std::uniform_int_distribution<int> noise(-40, 40);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int dx = x - kSide / 2, dy = y - kSide / 2;
                const int body = dx * dx + dy * dy < 900 * 900 ? (x + y) % 600 - 100 : -1000;
                hu[std::size_t(y) * kSide + x] =
                    Sint16(std::clamp(body + noise(random), -1024, 3071));
            }
        DcmFileFormat file;
        DcmDataset* ds = file.getDataset();
        char uid[100];
        ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID,
                               dcmGenerateUniqueIdentifier(uid, "1.2.999.5.71.3.9.8"));
        ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds->putAndInsertUint16(DCM_Rows, kSide);
        ds->putAndInsertUint16(DCM_Columns, kSide);
        ds->putAndInsertUint16(DCM_BitsAllocated, 16);
        ds->putAndInsertUint16(DCM_BitsStored, 16);
        ds->putAndInsertUint16(DCM_HighBit, 15);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 1);
        ds->putAndInsertString(DCM_RescaleSlope, "1");
        ds->putAndInsertString(DCM_RescaleIntercept, "-1024");
        ds->putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<Uint16*>(hu.data()), kPixels);
        std::string name = (std::filesystem::temp_directory_path() /
                            ("gravon32-image-bench-" + std::to_string(::getpid()) + ".dcm"))
                               .string();
        file.saveFile(name.c_str(), EXS_LittleEndianExplicit);
        return name;
    }();
    return path;
}

void countPixels(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kPixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImageGetHDibAfterSetWindowing(benchmark::State& state) {
    KVT_DicomImage image(ctFile().c_str());
    if (!image.GetHDib(0)) {
        state.SkipWithError("the image object could not show the frame");
        return;
    }
    long step = 0;
    for (auto _ : state) {
        // Alternate by one unit so that every iteration is a real window change.
        image.SetWindowing(kWindowWidth + (step++ & 1), kWindowCenterStored);
        benchmark::DoNotOptimize(image.GetHDib(0));
    }
    countPixels(state);
}
BENCHMARK(BM_ImageGetHDibAfterSetWindowing)->Unit(benchmark::kMillisecond);

void BM_DcmtkGetOutputDataAfterSetWindow(benchmark::State& state) {
    DicomImage image(ctFile().c_str());
    if (image.getStatus() != EIS_Normal) {
        state.SkipWithError("DicomImage could not read the file");
        return;
    }
    long step = 0;
    for (auto _ : state) {
        image.setWindow(kWindowCenterHu, kWindowWidth + (step++ & 1));
        benchmark::DoNotOptimize(image.getOutputData(8));
    }
    countPixels(state);
}
BENCHMARK(BM_DcmtkGetOutputDataAfterSetWindow)->Unit(benchmark::kMillisecond);

void BM_ImageFirstBitmapFromFile(benchmark::State& state) {
    for (auto _ : state) {
        KVT_DicomImage image(ctFile().c_str());
        image.SetWindowing(kWindowWidth, kWindowCenterStored);
        benchmark::DoNotOptimize(image.GetHDib(0));
    }
    countPixels(state);
}
BENCHMARK(BM_ImageFirstBitmapFromFile)->Unit(benchmark::kMillisecond);

void BM_DcmtkFirstOutputFromFile(benchmark::State& state) {
    for (auto _ : state) {
        DicomImage image(ctFile().c_str());
        image.setWindow(kWindowCenterHu, kWindowWidth);
        benchmark::DoNotOptimize(image.getOutputData(8));
    }
    countPixels(state);
}
BENCHMARK(BM_DcmtkFirstOutputFromFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(ctFile());
    return 0;
}
