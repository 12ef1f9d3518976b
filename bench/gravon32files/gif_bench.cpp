// GIF coding of a 2048 x 2048 8-bit display bitmap: our writer and reader side by side with
// ImageMagick's convert writing the same bitmap (from its BMP) and reading our GIF. ImageMagick
// runs as a process, so its start-up on a 1 x 1 picture is measured too and can be set apart;
// every case is timed by the wall clock, as a process can only be.
#include "imagelib/gravon32.h"
#include "platform/globalmem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kSide = 2048;

// A display-like bitmap: 236 greys, a smooth body with noise, a dark background.
void* makeBitmap() {
    const std::size_t stride = kSide;
    void* dib = platform::globalAlloc(40 + 4 * 236 + stride * kSide);
    auto* bytes = static_cast<std::uint8_t*>(platform::globalLock(dib));
    auto* header = reinterpret_cast<platform::BITMAPINFOHEADER*>(bytes);
    *header = {40, kSide, kSide, 1, 8, 0, static_cast<std::uint32_t>(stride * kSide), 0, 0, 236, 0};
    auto* table = reinterpret_cast<platform::RGBQUAD*>(bytes + 40);
    for (int i = 0; i < 236; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 255 / 235);
        table[i] = {grey, grey, grey, 0};
    }
    std::uint8_t* bits = bytes + 40 + 4 * 236;
    std::mt19937 random(8559);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int dx = x - kSide / 2, dy = y - kSide / 2;
            const int body = dx * dx + dy * dy < 900 * 900 ? 60 + (x + y) % 150 + noise(random) : 4;
            bits[std::size_t(y) * stride + x] = static_cast<std::uint8_t>(std::clamp(body, 0, 235));
        }
    platform::globalUnlock(dib);
    return dib;
}

struct Fixture {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "korva-gif-bench";
    void* dib = nullptr;
    std::string gif, bmp, out;
    Fixture() {
        std::filesystem::create_directories(dir);
        dib = makeBitmap();
        gif = (dir / "ours.gif").string();
        bmp = (dir / "source.bmp").string();
        out = (dir / "out.gif").string();
        kvWriteGif(nullptr, dib, gif.c_str());
        kvWriteDib(nullptr, dib, bmp.c_str());
    }
    ~Fixture() {
        platform::globalFree(dib);
        std::filesystem::remove_all(dir);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void run(benchmark::State& state, const std::string& command) {
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(("failed: " + command).c_str());
}

void setPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_GravonGifEncode(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvWriteGif(nullptr, f.dib, f.out.c_str()));
    setPixels(state);
}

void BM_GravonGifDecode(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        platform::globalFree(kvReadGif(nullptr, f.gif.c_str()));
    setPixels(state);
}

void BM_MagickGifEncode(benchmark::State& state) {
    run(state, "convert " + fixture().bmp + " " + fixture().out);
    setPixels(state);
}

void BM_MagickGifDecode(benchmark::State& state) {
    run(state, "convert " + fixture().gif + " null:");
    setPixels(state);
}

void BM_MagickStartUp(benchmark::State& state) {
    run(state, "convert -size 1x1 xc:black null:");
}

} // namespace

BENCHMARK(BM_GravonGifEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GravonGifDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickGifEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickGifDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
