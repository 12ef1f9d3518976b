/*
 * Tests painting PackedDibs onto memory device contexts backed by images filled with a background
 * colour. The cases cover unscaled copies into an offset rectangle and doubled stretches that must
 * copy pixels rather than blend, even with halftone requested. They also cover source rectangles
 * measured from the top row, a palette selected only during the call, and rejection of null,
 * empty, inverted, overflowing and out-of-bitmap rectangles. Motion JPEG compressed frames and
 * true-colour devices that refuse palettes are tested too.
 */
#include "imagelib/bitmap/dibpaint.h"

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "imagelib/display/compressor.h"
#include "imagelib/display/dibcompressor.h"
#include "platform/ui.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace gravon::test;
using platform::RECT;

namespace {

// An indexed bitmap of the same picture's columns: index x, colour of (x, 0).
Block indexedDib() {
    std::vector<std::uint32_t> table, pixels;
    for (int x = 0; x < kPictureWidth; ++x)
        table.push_back(pictureColour(x, 0));
    // Every row repeats indices 0..99, so any painted row shows the picture's top-row colours;
    // that is why expectations for this bitmap use y = 0.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            pixels.push_back(static_cast<std::uint32_t>(x));
    return makeDib(kPictureWidth, kPictureHeight, 8, table, pixels);
}

TEST(DibPaintTest, EqualRectanglesCopyUnscaled) {
    Block dib = pictureDib();
    QImage target = canvas(120, 60);
    // dest starts at (10, 5), and right and bottom are exclusive, so the picture fills x 10..109
    // and y 5..54.
    RECT dest{10, 5, 10 + kPictureWidth, 5 + kPictureHeight};
    RECT source{0, 0, kPictureWidth, kPictureHeight};
    {
        platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
        EXPECT_EQ(kvPaintDib(&dc, &dest, dib.get(), &source, nullptr), kPictureHeight);
    }
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            ASSERT_EQ(rgbAt(target, 10 + x, 5 + y), pictureColour(x, y)) << x << "," << y;
    // Pixels just left of and above the copy stay untouched.
    EXPECT_EQ(rgbAt(target, 9, 5), kCanvasBackground);
    EXPECT_EQ(rgbAt(target, 10, 4), kCanvasBackground);
    // (110, 55) is the first pixel past the bottom-right corner.
    EXPECT_EQ(rgbAt(target, 110, 55), kCanvasBackground);
}

TEST(DibPaintTest, LargerDestinationStretchesWithoutSmoothing) {
    for (Block (*make)() : {&pictureDib, &indexedDib}) {
        Block dib = make();
        const bool indexed = make == &indexedDib;
        QImage target = canvas(2 * kPictureWidth, 2 * kPictureHeight);
        RECT dest{0, 0, 2 * kPictureWidth, 2 * kPictureHeight};
        RECT source{0, 0, kPictureWidth, kPictureHeight};
        {
            platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
            // Halftone is requested on purpose; the pixel checks below still see no blend, so the
            // paint chooses its own mode.
            dc.setStretchMode(platform::HALFTONE);
            EXPECT_GT(kvPaintDib(&dc, &dest, dib.get(), &source, nullptr), 0);
        }
        // Every screen pixel is exactly one bitmap pixel, never a blend.
        for (int y = 0; y < 2 * kPictureHeight; ++y)
            for (int x = 0; x < 2 * kPictureWidth; ++x)
                ASSERT_EQ(rgbAt(target, x, y), pictureColour(x / 2, indexed ? 0 : y / 2))
                    << x << "," << y << (indexed ? " indexed" : " true colour");
    }
}

TEST(DibPaintTest, SourceRectanglesCountRowsFromTheTop) {
    Block dib = pictureDib();
    QImage unscaled = canvas(20, 10);
    QImage stretched = canvas(40, 20);
    // These are columns 30..49 and rows 8..17 counted from the top; in the bottom-up storage of a
    // 50-row bitmap those are stored rows 32..41.
    RECT source{30, 8, 50, 18};
    RECT sameSize{0, 0, 20, 10};
    RECT doubled{0, 0, 40, 20};
    {
        platform::DeviceContext dc(&unscaled, platform::DeviceKind::Memory);
        EXPECT_EQ(kvPaintDib(&dc, &sameSize, dib.get(), &source, nullptr), 10);
        platform::DeviceContext dc2(&stretched, platform::DeviceKind::Memory);
        // kvDrawDib returns 1 rather than a row count.
        EXPECT_EQ(kvDrawDib(&dc2, &doubled, dib.get(), &source), 1);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(rgbAt(unscaled, x, y), pictureColour(30 + x, 8 + y)) << x << "," << y;
            // The odd coordinate samples one pixel inside each doubled 2 x 2 block.
            ASSERT_EQ(rgbAt(stretched, 2 * x + 1, 2 * y + 1), pictureColour(30 + x, 8 + y))
                << x << "," << y;
        }
}

TEST(DibPaintTest, PaletteIsSelectedOnlyWhilePainting) {
    Block dib = indexedDib();
    QImage target = canvas(kPictureWidth, kPictureHeight);
    platform::HPALETTE mine = platform::createPalette({{0, 0, 0, 0}});
    platform::HPALETTE theirs = platform::createPalette({{9, 9, 9, 0}});
    RECT rect{0, 0, kPictureWidth, kPictureHeight};
    {
        platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
        // theirs is selected first so the test can see it restored after the paint.
        dc.selectPalette(theirs);
        EXPECT_EQ(kvPaintDib(&dc, &rect, dib.get(), &rect, mine), kPictureHeight);
        EXPECT_EQ(dc.selectedPalette(), theirs);
        // The call leaves colour-on-colour stretching in the DC.
        EXPECT_EQ(dc.stretchMode(), platform::COLORONCOLOR);
    }
    // The bottom-right pixel of the indexed bitmap shows column 99 of row 0.
    EXPECT_EQ(rgbAt(target, 99, 49), pictureColour(99, 0));
    platform::deletePalette(mine);
    platform::deletePalette(theirs);
}

TEST(DibPaintTest, NothingToPaintGivesZero) {
    Block dib = pictureDib();
    Block garbage = blockOf(std::vector<std::uint8_t>(64, 0xFF));
    QImage target = canvas(10, 10);
    platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
    RECT rect{0, 0, 10, 10};
    RECT empty{5, 5, 5, 9};
    RECT inverted{10, 10, 0, 0};
    // Width and height here overflow a 32-bit int.
    RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // This rectangle lies entirely beyond the 100 x 50 bitmap, so nothing overlaps it.
    RECT outside{500, 500, 510, 510};
    EXPECT_EQ(kvPaintDib(&dc, &rect, nullptr, &rect, nullptr), 0);
    EXPECT_EQ(kvPaintDib(nullptr, &rect, dib.get(), &rect, nullptr), 0);
    EXPECT_EQ(kvPaintDib(&dc, nullptr, dib.get(), &rect, nullptr), 0);
    EXPECT_EQ(kvPaintDib(&dc, &rect, dib.get(), nullptr, nullptr), 0);
    EXPECT_EQ(kvPaintDib(&dc, &rect, garbage.get(), &rect, nullptr), 0);
    for (RECT* bad : {&empty, &inverted, &huge}) {
        EXPECT_EQ(kvPaintDib(&dc, &rect, dib.get(), bad, nullptr), 0);
        EXPECT_EQ(kvPaintDib(&dc, bad, dib.get(), &rect, nullptr), 0);
        EXPECT_EQ(kvDrawDib(&dc, bad, dib.get(), &rect), 0);
    }
    EXPECT_EQ(kvPaintDib(&dc, &rect, dib.get(), &outside, nullptr), 0);
    EXPECT_EQ(kvDrawDib(&dc, &rect, nullptr, &rect), 0);
}

TEST(DibPaintTest, MovieFramesCompressedToMotionJpegStillPaint) {
    Block dib = pictureDib();
    platform::ScriptedUi ui;
    // The scripted UI answers the compressor dialog with the Motion JPEG handler and the value 95.
    ui.compressorAnswers.push_back(KvCompressorChoice{kvMotionJpegHandler, 95});
    ASSERT_EQ(kvOpenCompressor(dib.get(), 1), 1);
    Block compressed(gravon::compressDib(dib.get()));
    kvCloseCompressor();
    ASSERT_TRUE(compressed);

    QImage target = canvas(kPictureWidth, kPictureHeight);
    RECT rect{0, 0, kPictureWidth, kPictureHeight};
    {
        platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
        EXPECT_EQ(kvPaintDib(&dc, &rect, compressed.get(), &rect, nullptr), kPictureHeight);
    }
    // JPEG is lossy: each channel lands near the original, the picture upright.
    for (int y = 0; y < kPictureHeight; y += 7)
        for (int x = 0; x < kPictureWidth; x += 9) {
            // Sampling every 7th row and 9th column keeps the loop short. A tolerance of 12 per
            // channel absorbs the JPEG loss, and comparing by top-based rows catches an
            // upside-down frame.
            const std::uint32_t got = rgbAt(target, x, y), want = pictureColour(x, y);
            for (int shift : {0, 8, 16})
                ASSERT_LE(std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)), 12)
                    << x << "," << y;
        }

    // A compressed size beyond the block paints nothing.
    {
        platform::LockedBlock block(compressed.get());
        // biSizeImage now claims one byte more than the block holds.
        reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes())->biSizeImage += 1;
    }
    platform::DeviceContext dc(&target, platform::DeviceKind::Memory);
    EXPECT_EQ(kvPaintDib(&dc, &rect, compressed.get(), &rect, nullptr), 0);
}

TEST(DibPaintTest, TrueColourDevicesTakeNoPalettes) {
    QImage target = canvas(4, 4);
    platform::DeviceContext memory(&target, platform::DeviceKind::Memory);
    platform::DeviceContext screen;
    EXPECT_EQ(kvAcceptPalettes(&memory), 0);
    // The default-constructed context named screen also reports 0.
    EXPECT_EQ(kvAcceptPalettes(&screen), 0);
    EXPECT_EQ(kvAcceptPalettes(nullptr), 0);
}

} // namespace
