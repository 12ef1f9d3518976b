/*
 * Checks kvMagnifyDib, which draws an enlarged square of a bitmap around a centre point on a
 * device context and reports the lens rectangle it covered. A 100 × 50 24-bit picture, whose pixel
 * colours encode their own column and row, is drawn onto a white 120 × 120 QImage through a memory
 * DeviceContext. Any target pixel can then be traced back to its source pixel or to untouched
 * background.
 */
#include "imagelib/zoom/magnifier.h"

#include "imagelib/bitmap/tests/dibfixtures.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace gravon::test;

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 50;
constexpr std::uint32_t kBackground = 0xFFFFFF;

std::uint32_t colourAt(int x, int y) {
    // Red is 2x and green is 4y, and both stay below 256 for this picture size, so each pixel's
    // colour is unique.
    return std::uint32_t(2 * x) << 16 | std::uint32_t(4 * y) << 8 | 7;
}

Block pictureDib() {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(colourAt(x, y));
    return makeDib(kWidth, kHeight, 24, {}, pixels);
}

QImage canvas() {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(QColor(QRgb(kBackground)));
    return image;
}

std::uint32_t at(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST(MagnifierTest, LensShowsTheSquareAroundTheSourcePointEnlarged) {
    Block dib = pictureDib();
    QImage target = canvas();
    platform::RECT lens{};
    // Size 39 grows to 40; half = 40 / 8 = 5 and the source side is 10: the source square spans
    // columns 45 to 54 and, counted from the top, rows 20 to 29.
    {
        // The context is scoped so that it is destroyed before the target pixels are read.
        platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
        EXPECT_EQ(kvMagnifyDib(&dc, {50, 50}, {50, 25}, 39, 4.0, dib.get(), nullptr, &lens), 10);
    }
    EXPECT_EQ(lens.left, 30);
    EXPECT_EQ(lens.top, 30);
    EXPECT_EQ(lens.right, 70);
    EXPECT_EQ(lens.bottom, 70);
    // Each source pixel fills a 4 × 4 block, so lens offset (5, 9) shows source column 45 + 1 = 46
    // and row 20 + 2 = 22.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(at(target, 30 + x, 30 + y), colourAt(45 + x / 4, 20 + y / 4))
                << x << "," << y;
    // The lens covers columns and rows 30 to 69, so the pixel just left of it and the one at
    // column 70 stay background.
    EXPECT_EQ(at(target, 29, 30), kBackground);
    EXPECT_EQ(at(target, 70, 69), kBackground);
}

TEST(MagnifierTest, OddSizesGrowByOne) {
    Block dib = pictureDib();
    QImage target = canvas();
    platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
    platform::RECT lens{};
    EXPECT_GT(kvMagnifyDib(&dc, {60, 60}, {50, 25}, 101, 2.0, dib.get(), nullptr, &lens), 0);
    EXPECT_EQ(lens.right - lens.left, 102);
    EXPECT_EQ(lens.bottom - lens.top, 102);
    // A lens 102 wide centred on 60 gives left = 60 − 51 = 9.
    EXPECT_EQ(lens.left, 9);
}

TEST(MagnifierTest, PaletteIsSelectedOnlyWhileDrawing) {
    Block dib = pictureDib();
    QImage target = canvas();
    platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
    platform::HPALETTE mine = platform::createPalette({{0, 0, 0, 0}});
    EXPECT_GT(kvMagnifyDib(&dc, {50, 50}, {50, 25}, 20, 2.0, dib.get(), mine, nullptr), 0);
    // The palette passed in is selected only for the drawing, and afterwards the context again has
    // none selected.
    EXPECT_EQ(dc.selectedPalette(), nullptr);
    platform::deletePalette(mine);
}

TEST(MagnifierTest, ImpossibleLensesDrawNothing) {
    Block dib = pictureDib();
    QImage target = canvas();
    platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
    struct Case {
        int size;
        double factor;
        platform::POINT source;
    };
    // Zero or negative sizes must return 0, and so must factors that are zero, negative, too
    // small, huge or NaN. The same holds for an enormous size and for source points outside the
    // 100 × 50 picture.
    const Case cases[] = {{0, 2.0, {50, 25}},           {-8, 2.0, {50, 25}},
                          {40, 0.0, {50, 25}},          {40, -2.0, {50, 25}},
                          {40, 0.1, {50, 25}},          {40, 1e12, {50, 25}},
                          {40, std::nan(""), {50, 25}}, {INT32_MAX, 2.0, {50, 25}},
                          {40, 2.0, {5000, 25}},        {40, 2.0, {INT32_MAX, INT32_MIN}}};
    for (const Case& c : cases)
        EXPECT_EQ(
            kvMagnifyDib(&dc, {50, 50}, c.source, c.size, c.factor, dib.get(), nullptr, nullptr), 0)
            << c.size << " " << c.factor;
    EXPECT_EQ(kvMagnifyDib(&dc, {50, 50}, {50, 25}, 40, 2.0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kvMagnifyDib(nullptr, {50, 50}, {50, 25}, 40, 2.0, dib.get(), nullptr, nullptr), 0);
    EXPECT_EQ(
        kvMagnifyDib(&dc, {INT32_MIN, INT32_MAX}, {50, 25}, 40, 2.0, dib.get(), nullptr, nullptr),
        0);
    // A refused call must leave every pixel of the canvas as background.
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            ASSERT_EQ(at(target, x, y), kBackground);
}

} // namespace
