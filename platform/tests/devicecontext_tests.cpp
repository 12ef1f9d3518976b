/*
 * Tests DeviceContext drawing onto a QImage: unscaled copies clipped to the source, nearest-pixel
 * stretching, empty input, palette and stretch-mode bookkeeping, and resolution. Each drawing test
 * opens the context in an inner scope and reads the canvas only after it ends. The counts the
 * drawing calls return equal the number of source rows copied in each case here.
 */
#include "platform/devicecontext.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace platform {
namespace {

// A 4 x 2 source whose every pixel is distinct: pixel (x, y) = (x * 60, y * 100, 7).
QImage numberedImage() {
    QImage image(4, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(x * 60, y * 100, 7));
    return image;
}

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    return image;
}

TEST(DeviceContext, UnscaledCopyPlacesTheSourceRectangleAtThePoint) {
    QImage target = canvas(6, 4);
    {
        DeviceContext dc(&target, DeviceKind::Memory);
        // Source columns 1..3 and rows 0..1 land at x 2..4, y 1..2. So target (2,1) is source
        // (1,0) = (60,0,7), and target (4,2) is source (3,1) = (180,100,7).
        EXPECT_EQ(dc.drawImage(QPoint(2, 1), numberedImage(), QRect(1, 0, 3, 2)), 2);
    }
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(2, 1), qRgb(60, 0, 7));
    EXPECT_EQ(target.pixel(4, 2), qRgb(180, 100, 7));
    EXPECT_EQ(target.pixel(5, 3), qRgb(255, 255, 255));
}

TEST(DeviceContext, UnscaledCopyOfAPartlyOutsideSourceKeepsPixelsInPlace) {
    QImage target = canvas(6, 4);
    {
        DeviceContext dc(&target, DeviceKind::Memory);
        // Clipping keeps the remaining pixels in place: (-1,-1,3,3) keeps source (0..1, 0..1),
        // drawn from (1,1). Target (1,1) is then source (0,0), target (2,2) is source (1,1), and
        // (0,0) stays white. A rectangle wholly outside the image copies no rows.
        EXPECT_EQ(dc.drawImage(QPoint(0, 0), numberedImage(), QRect(-1, -1, 3, 3)), 2);
        EXPECT_EQ(dc.drawImage(QPoint(0, 0), numberedImage(), QRect(10, 10, 2, 2)), 0);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 7));
    EXPECT_EQ(target.pixel(2, 2), qRgb(60, 100, 7));
}

TEST(DeviceContext, StretchDuplicatesPixelsWithoutSmoothing) {
    QImage target = canvas(8, 4);
    {
        DeviceContext dc(&target, DeviceKind::Memory);
        ASSERT_EQ(dc.stretchMode(), COLORONCOLOR);
        // Going from 4x2 to 8x4 doubles each axis, so target (x, y) must equal source (x/2, y/2).
        EXPECT_EQ(dc.stretchImage(QRect(0, 0, 8, 4), numberedImage(), QRect(0, 0, 4, 2)), 2);
    }
    // Every destination pixel is exactly one source pixel: no blend of neighbours.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.pixel(x, y), qRgb((x / 2) * 60, (y / 2) * 100, 7)) << x << "," << y;
}

TEST(DeviceContext, StretchOfASubRectangleShrinksOntoTheDestination) {
    QImage target = canvas(3, 3);
    {
        DeviceContext dc(&target, DeviceKind::Memory);
        // Source columns 2..3 hold reds 120 and 180, and its rows hold greens 0 and 100; shrinking
        // this 2x2 area to one pixel must pick one of them.
        EXPECT_EQ(dc.stretchImage(QRect(1, 1, 1, 1), numberedImage(), QRect(2, 0, 2, 2)), 2);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    QRgb pixel = target.pixel(1, 1);
    // One of the four source pixels, never a mixture.
    EXPECT_TRUE(qRed(pixel) == 120 || qRed(pixel) == 180) << std::hex << pixel;
    EXPECT_TRUE(qGreen(pixel) == 0 || qGreen(pixel) == 100) << std::hex << pixel;
}

TEST(DeviceContext, EmptyRectanglesAndNullImagesDrawNothing) {
    QImage target = canvas(4, 4);
    DeviceContext dc(&target, DeviceKind::Memory);
    EXPECT_EQ(dc.stretchImage(QRect(0, 0, 0, 4), numberedImage(), QRect(0, 0, 4, 2)), 0);
    EXPECT_EQ(dc.stretchImage(QRect(0, 0, 4, 4), numberedImage(), QRect(0, 0, 0, 2)), 0);
    EXPECT_EQ(dc.stretchImage(QRect(0, 0, 4, 4), QImage(), QRect(0, 0, 4, 2)), 0);
    EXPECT_EQ(dc.drawImage(QPoint(0, 0), QImage(), QRect(0, 0, 1, 1)), 0);
    // A default-constructed context is a screen context with no painter, so drawing through it
    // draws nothing.
    DeviceContext screen;
    EXPECT_EQ(screen.drawImage(QPoint(0, 0), numberedImage(), QRect(0, 0, 1, 1)), 0);
}

TEST(DeviceContext, KeepsPaletteAndStretchModeStateAsTheGdiDoes) {
    QImage target = canvas(2, 2);
    DeviceContext dc(&target, DeviceKind::Memory);
    Palette first, second;
    // selectPalette answers the palette it replaces, which is nullptr for the first selection.
    EXPECT_EQ(dc.selectPalette(&first), nullptr);
    EXPECT_EQ(dc.selectPalette(&second), &first);
    EXPECT_EQ(dc.selectedPalette(), &second);
    EXPECT_EQ(dc.realizePalette(), 0);
    EXPECT_FALSE(dc.hasPaletteCaps());

    EXPECT_EQ(dc.setStretchMode(HALFTONE), COLORONCOLOR);
    // An unknown mode answers 0 and keeps HALFTONE selected.
    EXPECT_EQ(dc.setStretchMode(99), 0); // refused, mode unchanged
    EXPECT_EQ(dc.stretchMode(), HALFTONE);
}

TEST(DeviceContext, KnowsItsDeviceAndResolution) {
    QImage target = canvas(2, 2);
    // 11811 dots per metre times 0.0254 metres per inch is about 300.
    target.setDotsPerMeterX(11811); // 300 dpi
    target.setDotsPerMeterY(11811);
    {
        DeviceContext memory(&target, DeviceKind::Memory);
        EXPECT_EQ(memory.kind(), DeviceKind::Memory);
        EXPECT_EQ(memory.dpiX(), 300);
        EXPECT_EQ(memory.dpiY(), 300);
        EXPECT_DOUBLE_EQ(memory.devicePixelRatio(), 1.0);
    }

    QPainter painter(&target);
    // A context wrapping an existing painter takes its resolution from the painter's device, here
    // the same 300 dpi image.
    DeviceContext borrowed(&painter, DeviceKind::Printer);
    EXPECT_EQ(borrowed.kind(), DeviceKind::Printer);
    EXPECT_EQ(borrowed.painter(), &painter);
    EXPECT_EQ(borrowed.dpiX(), 300);

    DeviceContext screen;
    EXPECT_EQ(screen.kind(), DeviceKind::Screen);
    EXPECT_GT(screen.dpiX(), 0);
    EXPECT_EQ(screen.painter(), nullptr);
}

} // namespace
} // namespace platform
