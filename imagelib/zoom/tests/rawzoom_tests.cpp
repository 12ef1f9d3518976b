/*
 * Checks the raw-image resamplers and the zoom-factor rules they share. The tests cover the
 * inclusive unity band, rounded side lengths, duplication, nearest-pixel reduction, bilinear
 * enlargement of 8-bit, 16-bit and RGB samples, and refusal of unusable input. Raw blocks are made
 * with blockOf and read back with bytesOf or valuesOf, while rawDesc supplies the descriptor whose
 * width and height each zoom updates. bilinearSample restates the interpolation rule so that whole
 * images can be compared with it sample by sample.
 */
#include "imagelib/zoom/rawzoom.h"

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "imagelib/zoom/zoomfactor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace gravon::test;

namespace {

// Copies the bytes into typed samples with memcpy, which needs no alignment, and drops trailing
// bytes too few to make a whole T.
template <typename T> std::vector<T> valuesOf(void* raw) {
    const std::vector<std::uint8_t> bytes = bytesOf(raw);
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

TEST(ZoomFactorTest, UnityBandIsInclusive) {
    // NaN fails both comparisons of the band, so it is not unity.
    const std::pair<double, bool> cases[] = {{0.99, true},         {1.0, true},    {1.005, true},
                                             {1.01, true},         {0.989, false}, {1.0101, false},
                                             {std::nan(""), false}};
    for (auto [factor, unity] : cases)
        EXPECT_EQ(kvIsUnityZoom(factor), unity) << factor;
}

TEST(ZoomFactorTest, ZoomedLengthRoundsAndRefusesWhatDoesNotFit) {
    // 3 × 1.5 = 4.5 rounds half up to 5. For 1 × 0.3, adding 0.5 gives 0.8, which truncates to 0.
    // 40000 × 2 exceeds 65535 and gives 0.
    const std::tuple<unsigned short, double, unsigned short> cases[] = {
        {3, 1.5, 5},           {256, 2.0, 512},
        {4, 0.5, 2},           {1, 0.3, 0},
        {100, 0.0, 0},         {100, -2.0, 0},
        {40000, 2.0, 0},       {100, std::numeric_limits<double>::infinity(), 0},
        {100, std::nan(""), 0}};
    for (auto [length, factor, expected] : cases)
        EXPECT_EQ(kvZoomedLength(length, factor), expected) << length << " x " << factor;
}

TEST(RawZoomTest, UnityBandReturnsTheInputUnchanged) {
    Block raw = blockOf(std::vector<std::uint8_t>{1, 2, 3, 4});
    for (double factor : {0.99, 1.0, 1.005, 1.01}) {
        for (int duplicate : {0, 1}) {
            CRawImgDesc desc = rawDesc(2, 2, 8);
            // Inside the band both functions return the same block for either duplicate setting
            // and leave the descriptor untouched.
            EXPECT_EQ(kvZoomRawImg(raw.get(), &desc, factor, duplicate), raw.get());
            EXPECT_EQ(kvZoomRawRGBImg(raw.get(), &desc, factor, duplicate), raw.get());
            EXPECT_EQ(desc.width, 2);
            EXPECT_EQ(desc.height, 2);
        }
        CRawImgDesc desc = rawDesc(2, 2, 8);
        EXPECT_EQ(kvInterpZoomRawImg(raw.get(), &desc, factor), raw.get());
    }
}

TEST(RawZoomTest, DuplicationRepeatsEachPixelAsABlock) {
    // 900 does not fit in a byte, so the expected data shows that whole 16-bit words are copied.
    Block raw = blockOf(std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 900});
    CRawImgDesc desc = rawDesc(3, 3, 16);
    Block zoomed(kvZoomRawImg(raw.get(), &desc, 2.0, 1));
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(desc.width, 6);
    EXPECT_EQ(desc.height, 6);
    EXPECT_EQ(
        valuesOf<std::uint16_t>(zoomed.get()),
        (std::vector<std::uint16_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3,   3,   4, 4, 5, 5, 6,   6,
                                    4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 900, 900, 7, 7, 8, 8, 900, 900}));
}

// Halving a 4 × 4 ramp picks source columns and rows 0 and 2, which gives 0, 2, 8 and 10 whether
// or not duplication is asked for.
TEST(RawZoomTest, ReductionPicksPixelsEvenWhenInterpolating) {
    std::vector<std::uint8_t> pixels(16);
    for (int i = 0; i < 16; ++i)
        pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    Block raw = blockOf(pixels);
    for (int duplicate : {0, 1}) {
        CRawImgDesc desc = rawDesc(4, 4, 8);
        Block zoomed(kvZoomRawImg(raw.get(), &desc, 0.5, duplicate));
        ASSERT_TRUE(zoomed);
        EXPECT_EQ(desc.width, 2);
        EXPECT_EQ(bytesOf(zoomed.get()), (std::vector<std::uint8_t>{0, 2, 8, 10}));
    }
}

TEST(RawZoomTest, BilinearValuesOfATinyImage) {
    // Past the last source column or row the neighbour is that column or row itself.
    Block raw = blockOf(std::vector<std::uint8_t>{0, 100, 200, 40});
    CRawImgDesc desc = rawDesc(2, 2, 8);
    Block zoomed(kvZoomRawImg(raw.get(), &desc, 2.0, 0));
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(desc.width, 4);
    EXPECT_EQ(desc.height, 4);
    // At output (1, 1), fx = fy = 0.5. The top pair gives 50, the bottom pair gives (200 + 40) / 2
    // = 120, and their mean is 85. Output (2, 1) lies on the last source column, whose far
    // neighbour is itself, so it is the mean of 100 and 40, which is 70.
    EXPECT_EQ(bytesOf(zoomed.get()), (std::vector<std::uint8_t>{0, 50, 100, 100,  //
                                                                100, 85, 70, 70,  //
                                                                200, 120, 40, 40, //
                                                                200, 120, 40, 40}));
}

TEST(RawZoomTest, BilinearWordsTruncateTowardZero) {
    Block raw = blockOf(std::vector<std::uint16_t>{1000, 3001});
    CRawImgDesc desc = rawDesc(2, 1, 16);
    Block zoomed(kvInterpZoomRawImg(raw.get(), &desc, 4.0));
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(desc.width, 8);
    EXPECT_EQ(desc.height, 4);
    // At ×4, column 3 weighs 3001 by 0.75: 1000 + 0.75 × 2001 = 2500.75, stored as 2500. With a
    // single source row, all four output rows are the same.
    const std::vector<std::uint16_t> row = {1000, 1500, 2000, 2500, 3001, 3001, 3001, 3001};
    const std::vector<std::uint16_t> values = valuesOf<std::uint16_t>(zoomed.get());
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::vector<std::uint16_t>(values.begin() + 8 * y, values.begin() + 8 * y + 8),
                  row);
}

// The bilinear rule written out for one output sample, as the reference for whole images.
template <typename T>
T bilinearSample(const std::vector<T>& in, int width, int height, int channels, double factor,
                 int x, int y, int c) {
    // For an output coordinate, near is trunc(out / factor), and far is the next index, or near
    // again at the last one. The returned fraction weighs far against near, so at factor 2 an out
    // of 3 gives near 1 and weight 0.5.
    const auto axis = [factor](int out, int length, int& near, int& far) {
        near = static_cast<int>(std::trunc(out / factor));
        far = near < length - 1 ? near + 1 : near;
        return out / factor - near;
    };
    int x0, x1, y0, y1;
    const double fx = axis(x, width, x0, x1);
    const double fy = axis(y, height, y0, y1);
    // Samples are interleaved, with channel c of pixel (px, py) at (py × width + px) × channels +
    // c.
    const auto p = [&](int px, int py) { return double(in[(py * width + px) * channels + c]); };
    // The cast truncates the weighted sum toward zero, as the functions under test are expected to
    // do.
    return static_cast<T>((1 - fy) * ((1 - fx) * p(x0, y0) + fx * p(x1, y0)) +
                          fy * ((1 - fx) * p(x0, y1) + fx * p(x1, y1)));
}

template <typename T> void expectBilinearImage(int bits, int channels, double factor) {
    const int width = 23, height = 7;
    std::vector<T> in;
    // Multiplying the index in 32-bit unsigned arithmetic and keeping the top 8 or 16 bits spreads
    // the values over the whole range, so neighbouring samples differ.
    for (int i = 0; i < width * height * channels; ++i)
        in.push_back(static_cast<T>(i * 2654435761u >> (bits == 8 ? 24 : 16)));
    Block raw = blockOf(in);
    CRawImgDesc desc = rawDesc(width, height, bits);
    Block zoomed(channels == 3 ? kvZoomRawRGBImg(raw.get(), &desc, factor, 0)
                               : kvZoomRawImg(raw.get(), &desc, factor, 0));
    ASSERT_TRUE(zoomed);
    ASSERT_EQ(desc.width, kvZoomedLength(width, factor));
    ASSERT_EQ(desc.height, kvZoomedLength(height, factor));
    const std::vector<T> out = valuesOf<T>(zoomed.get());
    // The block must hold exactly width × height × channels samples.
    ASSERT_EQ(out.size(), std::size_t{desc.width} * desc.height * channels);
    for (int y = 0; y < desc.height; ++y)
        for (int x = 0; x < desc.width; ++x)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(out[(y * desc.width + x) * channels + c],
                          bilinearSample(in, width, height, channels, factor, x, y, c))
                    << bits << " bits, " << channels << " channels, x" << factor << " at " << x
                    << "," << y;
}

TEST(RawZoomTest, BilinearImagesFollowTheRuleAtEverySample) {
    // The non-integer factors 1.7 and 4.5 make the fractional weights change from sample to
    // sample.
    for (double factor : {1.7, 2.0, 3.0, 4.5}) {
        expectBilinearImage<std::uint8_t>(8, 1, factor);
        expectBilinearImage<std::uint16_t>(16, 1, factor);
        expectBilinearImage<std::uint8_t>(8, 3, factor);
    }
}

TEST(RawZoomTest, RgbChannelsInterpolateIndependently) {
    Block raw = blockOf(std::vector<std::uint8_t>{0, 100, 200, 100, 0, 51});
    CRawImgDesc desc = rawDesc(2, 1, 8);
    Block zoomed(kvZoomRawRGBImg(raw.get(), &desc, 2.0, 0));
    ASSERT_TRUE(zoomed);
    // The middle pixel averages each channel on its own, so the third channel's (200 + 51) / 2 =
    // 125.5 becomes 125.
    const std::vector<std::uint8_t> row = {0, 100, 200, 50, 50, 125, 100, 0, 51, 100, 0, 51};
    std::vector<std::uint8_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(bytesOf(zoomed.get()), expected);

    CRawImgDesc dupDesc = rawDesc(2, 1, 8);
    Block duplicated(kvZoomRawRGBImg(raw.get(), &dupDesc, 2.0, 1));
    EXPECT_EQ(bytesOf(duplicated.get()),
              (std::vector<std::uint8_t>{0, 100, 200, 0, 100, 200, 100, 0, 51, 100, 0, 51,
                                         0, 100, 200, 0, 100, 200, 100, 0, 51, 100, 0, 51}));
}

TEST(RawZoomTest, OddFactorRoundsTheSize) {
    Block raw = blockOf(std::vector<std::uint8_t>{10, 20, 30});
    CRawImgDesc desc = rawDesc(3, 1, 8);
    // One row becomes trunc(1.5 + 0.5) = 2 rows, and the 5 columns repeat source columns 0 and 2
    // because trunc(x / 1.5) gives 0, 0, 1, 2, 2.
    Block zoomed(kvZoomRawImg(raw.get(), &desc, 1.5, 1));
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(desc.width, 5);
    EXPECT_EQ(desc.height, 2);
    EXPECT_EQ(bytesOf(zoomed.get()),
              (std::vector<std::uint8_t>{10, 10, 20, 30, 30, 10, 10, 20, 30, 30}));
}

TEST(RawZoomTest, UnusableInputGivesNullAndLeavesTheDescriptor) {
    Block raw = blockOf(std::vector<std::uint8_t>(16, 7));
    Block shortRaw = blockOf(std::vector<std::uint8_t>(15, 7));
    const double huge = 1e6;
    const double nan = std::nan("");
    // Each of these must fail: a zero, negative or NaN factor, a factor so large that 4 × 1e6 is
    // no 16-bit length, a null block, a 15-byte block one sample short whether enlarging or
    // reducing, and a zero width. After each one the descriptor must keep its size.
    const std::tuple<void*, int, double> cases[] = {
        {raw.get(), 4, 0.0},      {raw.get(), 4, -2.0}, {raw.get(), 4, nan},
        {raw.get(), 4, huge},     {nullptr, 4, 2.0},    {shortRaw.get(), 4, 2.0},
        {shortRaw.get(), 4, 0.5}, {raw.get(), 0, 2.0}};
    for (auto [block, side, factor] : cases) {
        for (int duplicate : {0, 1}) {
            CRawImgDesc desc = rawDesc(side, 4, 8);
            EXPECT_EQ(kvZoomRawImg(block, &desc, factor, duplicate), nullptr) << factor;
            EXPECT_EQ(kvZoomRawRGBImg(block, &desc, factor, duplicate), nullptr) << factor;
            EXPECT_EQ(desc.width, side);
            EXPECT_EQ(desc.height, 4);
        }
    }
    // 16 bytes hold 16 byte samples but only 8 words.
    CRawImgDesc words = rawDesc(4, 4, 16);
    EXPECT_EQ(kvZoomRawImg(raw.get(), &words, 2.0, 1), nullptr);
    EXPECT_EQ(kvZoomRawImg(raw.get(), nullptr, 2.0, 1), nullptr);
}

TEST(RawZoomTest, AlternativeEntryPointsShareTheBilinearContract) {
    Block raw = blockOf(std::vector<std::uint8_t>{0, 100});
    // Both entry points must give the same 2 × 1 bilinear result, including the repeated last
    // column.
    for (auto* zoom : {&kvOldInterpZoomRawImg, &kvOriginalInterpZoomRawImg}) {
        CRawImgDesc desc = rawDesc(2, 1, 8);
        Block zoomed(zoom(raw.get(), &desc, 2.0));
        ASSERT_TRUE(zoomed);
        EXPECT_EQ(bytesOf(zoomed.get()),
                  (std::vector<std::uint8_t>{0, 50, 100, 100, 0, 50, 100, 100}));
    }
}

} // namespace
