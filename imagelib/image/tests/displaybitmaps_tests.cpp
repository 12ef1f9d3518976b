// Display bitmaps of the image object: the cache, the default and the set window, zoom and the
// pixel aspect correction, RGB and palette bitmaps, and the linear bitmap of a window drag.
#include "imagetest.h"
#include "packeddibview.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include "imagelib/display/compressor.h"
#include "platform/ui.h"

#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace gravon::test {
namespace {

using DisplayBitmaps = ImageTest;

// Builds an 8-bit frame whose pixel i, counted row by row, is first + i × step, wrapping modulo
// 256 through the byte cast. greyRamp(3, 3, 0, 10) gives rows 0, 10, 20 / 30, 40, 50 / 60, 70, 80.
DicomFixture greyRamp(std::uint16_t rows, std::uint16_t columns, std::uint8_t first,
                      std::uint8_t step, const char* photometric = "MONOCHROME2") {
    DicomFixture fixture(rows, columns, 8, photometric);
    std::vector<std::uint8_t> pixels(std::size_t(rows) * columns);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(first + i * step);
    fixture.pixelBytes(pixels);
    return fixture;
}

TEST_F(DisplayBitmaps, FirstGreyBitmapSetsTheDefaultWindowForAllFrames) {
    DicomFixture fixture(2, 2, 8, "MONOCHROME2");
    // Two 2 × 2 frames: the first spans 10 to 50, the second 0 to 255.
    fixture.text(DCM_NumberOfFrames, "2").pixelBytes({10, 20, 40, 50, 0, 100, 200, 255});
    KVT_DicomImage image;
    load(image, fixture);
    // Before any bitmap has been made, the window reads as width 0 and centre 0.
    long width = -1, center = -1, min = -1, max = -1;
    image.GetWindowing(width, center);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(center, 0);

    void* dib = image.GetHDib(0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(image.GetHDib(0), dib) << "cached";
    // The first bitmap sets the window from the frame's bounds: width 50 − 10 = 40 and centre (10
    // + 50) / 2 = 30.
    image.GetWindowing(width, center);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(center, 30);
    image.GetPixelBoundaries(min, max);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 50);
    PackedDibView view(dib);
    ASSERT_TRUE(view.valid());
    // Grey bitmaps are 8-bit with a 236-entry colour table. The lowest value maps to index 0 and
    // the highest to 235.
    EXPECT_EQ(view.bitCount(), 8);
    EXPECT_EQ(view.colorsUsed(), 236u);
    EXPECT_EQ(view.index(0, 0), 0);
    EXPECT_EQ(view.index(1, 1), 235);

    // The second frame keeps the window and reports its own bounds.
    ASSERT_NE(image.GetHDib(1), nullptr);
    image.GetWindowing(width, center);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(center, 30);
    image.GetPixelBoundaries(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 255);
}

TEST_F(DisplayBitmaps, UniformFrameGetsAnEmptyWindowAndShowsBlack) {
    DicomFixture fixture(2, 2, 8, "MONOCHROME2");
    // A frame whose bounds coincide gets width 0 with the centre at that value, and every pixel
    // takes index 0.
    fixture.pixelBytes({77, 77, 77, 77});
    KVT_DicomImage image;
    load(image, fixture);
    PackedDibView view(image.GetHDib(0));
    long width = -1, center = -1;
    image.GetWindowing(width, center);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(center, 77);
    EXPECT_EQ(view.index(0, 0), 0);
    EXPECT_EQ(view.index(1, 1), 0);
}

TEST_F(DisplayBitmaps, CtWindowOnStoredValues) {
    // Stored = HU + 1024; window (400, 1064) spans HU -160 to 240.
    const std::vector<std::int16_t> hounsfield = {-1000, -160, 40, 240, 1000, 0};
    std::vector<std::uint16_t> words;
    // With pixel representation 1 and intercept -1024, storedWordValue turns each word back into
    // HU + 1024, so the window works on these same numbers.
    for (std::int16_t hu : hounsfield)
        words.push_back(std::uint16_t(hu + 1024));
    DicomFixture fixture(2, 3, 16, "MONOCHROME2");
    fixture.us(DCM_PixelRepresentation, 1)
        .text(DCM_RescaleIntercept, "-1024")
        .text(DCM_RescaleSlope, "1")
        .pixelWords(words);
    KVT_DicomImage image;
    load(image, fixture);
    image.SetWindowing(400, 1064);
    PackedDibView view(image.GetHDib(0));
    ASSERT_TRUE(view.valid());
    // Row 0 holds HU -1000, -160, 40 and row 1 holds 240, 1000, 0. Values at or below the lower
    // edge (stored 864) map to 0, and those at or above the upper edge (1264) map to 235.
    EXPECT_EQ(view.index(0, 0), 0);
    EXPECT_EQ(view.index(1, 0), 0);
    EXPECT_EQ(view.index(2, 0), 117); // trunc(200 x 235 / 400)
    EXPECT_EQ(view.index(0, 1), 235);
    EXPECT_EQ(view.index(1, 1), 235);
}

TEST_F(DisplayBitmaps, Monochrome1KeepsIndicesAndInvertsTheTable) {
    DicomFixture plain = greyRamp(2, 2, 0, 80);
    DicomFixture inverted = greyRamp(2, 2, 0, 80, "MONOCHROME1");
    KVT_DicomImage second, first;
    load(first, plain, "plain.dcm");
    load(second, inverted, "inverted.dcm");
    // MONOCHROME1 gives the same indices as MONOCHROME2; only its colour table runs backwards.
    // Entry 100 is trunc(100 × 255 / 235) = 108 in the plain table and 255 − 108 = 147 in the
    // inverted one.
    PackedDibView a(first.GetHDib(0)), b(second.GetHDib(0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(a.index(x, y), b.index(x, y));
    for (unsigned i : {0u, 100u, 235u}) {
        EXPECT_EQ(a.color(i).rgbRed, i * 255 / 235);
        EXPECT_EQ(b.color(i).rgbRed, 255 - i * 255 / 235);
    }
}

// This is above 235, the highest index a grey bitmap gets, so a remade bitmap cannot contain it.
constexpr std::uint8_t marker = 250;
// This is the offset of the first pixel byte of a grey bitmap block: 40 header bytes plus 236
// four-byte colour entries gives 984.
constexpr std::size_t greyPixelOffset = 40 + 4 * 236;

void markFirstPixel(void* dib) {
    // The handle must be locked to reach its bytes. ASSERT_NE in a void function returns early if
    // the lock fails.
    auto* bytes = static_cast<std::uint8_t*>(platform::globalLock(dib));
    ASSERT_NE(bytes, nullptr);
    bytes[greyPixelOffset] = marker;
    platform::globalUnlock(dib);
}

std::uint8_t firstPixel(void* dib) {
    return blockBytes(dib).at(greyPixelOffset);
}

TEST_F(DisplayBitmaps, CacheIsClearedByWindowZoomCompressionAndForgetDib) {
    DicomFixture fixture = greyRamp(3, 3, 0, 10);
    KVT_DicomImage image;
    load(image, fixture);
    // Each step changes an image whose cached bitmap has just been marked. remade says whether the
    // next GetHDib must build a fresh bitmap.
    struct Step {
        const char* what;
        std::function<void(KVT_DicomImage&)> change;
        bool remade;
    } steps[] = {
        {"nothing", [](KVT_DicomImage&) {}, false},
        {"window", [](KVT_DicomImage& i) { i.SetWindowing(20, 40); }, true},
        {"same zoom", [](KVT_DicomImage& i) { i.SetZoom(1.0, ZoomDuplicate); }, false},
        {"unity band", [](KVT_DicomImage& i) { i.SetZoom(1.005, ZoomDuplicate); }, true},
        {"snapped zoom again", [](KVT_DicomImage& i) { i.SetZoom(1.0, ZoomDuplicate); }, false},
        {"compression on", [](KVT_DicomImage& i) { i.SetDibCompression(1); }, true},
        {"compression unchanged", [](KVT_DicomImage& i) { i.SetDibCompression(1); }, false},
        {"forget", [](KVT_DicomImage& i) { i.ForgetDib(0); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The cached bitmap's first pixel gets a value no grey mapping yields; it is still there
        // afterwards exactly when the bitmap was not remade.
        markFirstPixel(image.GetHDib(0));
        step.change(image);
        void* after = image.GetHDib(0);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(firstPixel(after) != marker, step.remade);
    }
    // Setting 1.005 remade the bitmap, yet the following 1.0 did not, and GetZoom here reports
    // exactly 1.0.
    double factor = 0;
    ZoomType type = ZoomInterpolate;
    image.GetZoom(factor, type);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(type, ZoomDuplicate);
    EXPECT_EQ(image.GetDibCompression(), 1);
}

TEST_F(DisplayBitmaps, ZoomResamplesTheRawImage) {
    struct Case {
        double factor;
        ZoomType type;
        std::uint16_t size;
        std::vector<std::uint8_t> firstRow;
    } cases[] = {
        {2.0, ZoomDuplicate, 6, {0, 0, 10, 10, 20, 20}},
        {2.0, ZoomInterpolate, 6, {0, 5, 10, 15, 20, 20}},
        {0.5, ZoomInterpolate, 2, {0, 20}},
        {1.5, ZoomDuplicate, 5, {0, 0, 10, 20, 20}},
    };
    // The ramp's first row is 0, 10, 20. Duplicate repeats pixels, while interpolate at 2.0 puts
    // midpoints between them and repeats the last. 3 × 1.5 = 4.5 gives 5 pixels, and 3 × 0.5 = 1.5
    // gives 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        DicomFixture fixture = greyRamp(3, 3, 0, 10);
        KVT_DicomImage image;
        load(image, fixture);
        image.SetZoom(c.factor, c.type);
        EXPECT_EQ(image.GetDisplayWidth(), c.size);
        EXPECT_EQ(image.GetDisplayHeight(), c.size);
        PackedDibView view(image.GetHDib(0));
        ASSERT_TRUE(view.valid());
        EXPECT_EQ(view.width(), c.size);
        EXPECT_EQ(view.height(), c.size);
        // The raw image holds one byte per zoomed pixel, size × size in all.
        std::vector<std::uint8_t> raw = blockBytes(image.GetPixelData(0));
        ASSERT_EQ(raw.size(), std::size_t(c.size) * c.size);
        EXPECT_EQ(std::vector<std::uint8_t>(raw.begin(), raw.begin() + c.size), c.firstRow);
        // A window change remakes the bitmap from the kept, already zoomed raw image.
        image.SetWindowing(10, 10);
        PackedDibView again(image.GetHDib(0));
        EXPECT_EQ(again.width(), c.size);
        EXPECT_EQ(blockBytes(image.GetPixelData(0)), raw);
    }
}

TEST_F(DisplayBitmaps, AspectCorrectionStretchesTheLongerPixelSide) {
    struct Case {
        const char* ratio;
        double zoom;
        int width, height;
    } cases[] = {
        {"1\\2", 1.0, 512, 256},
        {"2\\1", 1.0, 256, 512},
        {"1\\2", 2.0, 1024, 512},
        {"1\\20", 1.0, 256, 256},
    };
    // The ratio text is vertical\horizontal. 1\2 doubles the width, 2\1 the height, and zoom 2
    // doubles both again. 1\20 counts as weird, so the frame keeps 256 × 256.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ratio) + " at " + std::to_string(c.zoom));
        DicomFixture fixture(256, 256, 8, "MONOCHROME2");
        fixture.text(DCM_PixelAspectRatio, c.ratio).pixelBytes(std::vector<std::uint8_t>(65536));
        KVT_DicomImage image;
        // Loading runs inside diagnosticsOf, whose captured text this test ignores.
        diagnosticsOf([&] { load(image, fixture); });
        image.SetZoom(c.zoom, ZoomDuplicate);
        unsigned short width = 0, height = 0;
        // GetDisplaySize returns 1 when it has a size to report.
        EXPECT_EQ(image.GetDisplaySize(width, height), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        PackedDibView view(image.GetHDib(0));
        EXPECT_EQ(view.width(), c.width);
        EXPECT_EQ(view.height(), c.height);
        // The linear bitmap belongs to the caller, who frees it with globalFree. It gets the same
        // stretched size as the cached bitmap.
        void* linear = image.GetLinearHDib(0);
        EXPECT_EQ(PackedDibView(linear).width(), c.width);
        platform::globalFree(linear);
    }
}

// Each stored bitmap row (bottom-up, as the bitmap keeps them) or column j repeats source line
// trunc(j × shorter / longer), computed exactly: ratios whose factor is not exact in binary
// must not shift a repeat by one.
TEST_F(DisplayBitmaps, AspectCorrectionRepeatsEachSourceLineExactly) {
    struct Case {
        const char* ratio;
        std::uint16_t rows, columns;
        bool vertical; // the rows are repeated, else the columns
        int longer, shorter;
    } cases[] = {
        {"11\\3", 9, 2, true, 11, 3},
        {"9\\7", 21, 2, true, 9, 7},
        {"3\\11", 2, 9, false, 11, 3},
        {"7\\9", 2, 21, false, 9, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        std::vector<std::uint8_t> pixels;
        // Pixel values rise by 10 per repeated line (rows or columns), so each source line has its
        // own value.
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.columns; ++x)
                pixels.push_back(std::uint8_t(c.vertical ? y * 10 : x * 10));
        DicomFixture fixture(c.rows, c.columns, 8, "MONOCHROME2");
        fixture.text(DCM_PixelAspectRatio, c.ratio).pixelBytes(pixels);
        KVT_DicomImage image;
        load(image, fixture);
        const int lines = c.vertical ? c.rows : c.columns;
        // The window spans 0 to 10 × (lines − 1), so source line k shows as trunc(235 × k / (lines
        // − 1)).
        image.SetWindowing(10 * (lines - 1), 5 * (lines - 1));
        PackedDibView view(image.GetHDib(0));
        ASSERT_TRUE(view.valid());
        const int stretched = c.vertical ? view.height() : view.width();
        // The stretched length is lines × longer / shorter, rounded half up. For example, 9 rows
        // at 11\3 give (99 + 1) / 3 = 33.
        ASSERT_EQ(stretched, (lines * c.longer + c.shorter / 2) / c.shorter);
        for (int j = 0; j < stretched; ++j) {
            const int source = j * c.shorter / c.longer;
            // Rows are looked at top-down: stored row j is picture row stretched - 1 - j.
            const int shown = c.vertical ? view.index(0, stretched - 1 - j) : view.index(j, 0);
            // Stored rows count from the bottom, so source row s is picture row lines − 1 − s.
            // With 9 rows, s = 1 is row 7 and shows trunc(235 × 7 / 8) = 205.
            const int line = c.vertical ? lines - 1 - source : source;
            EXPECT_EQ(shown, 235 * line / (lines - 1)) << "stored line " << j;
        }
    }
}

TEST_F(DisplayBitmaps, RgbFramesBecomeTrueColour) {
    DicomFixture fixture(1, 2, 8, "RGB");
    // One row of two interleaved RGB pixels: (10, 20, 30) and (40, 50, 60).
    fixture.us(DCM_SamplesPerPixel, 3).pixelBytes({10, 20, 30, 40, 50, 60});
    KVT_DicomImage image;
    load(image, fixture);
    void* dib = image.GetHDib(0);
    PackedDibView view(dib);
    ASSERT_TRUE(view.valid());
    // Colour frames give a 24-bit bitmap with the samples as they stand.
    EXPECT_EQ(view.bitCount(), 24);
    EXPECT_EQ(view.rgb(1, 0).rgbtRed, 40);
    EXPECT_EQ(view.rgb(1, 0).rgbtGreen, 50);
    EXPECT_EQ(view.rgb(1, 0).rgbtBlue, 60);
    long width = -1, center = -1;
    image.GetWindowing(width, center);
    EXPECT_EQ(width, 0) << "colour frames leave the window unset";
    // A linear bitmap exists only for grey frames. Asking for one on an RGB frame returns null and
    // reports the reason.
    EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetLinearHDib(0), nullptr); }),
              "KVT_DicomImage::GetLinearHDib: Image is not Grayscale\n");
}

// Palette tables as 16-bit words: entry i is (i, 255 - i, i / 2), in the low byte for 8-bit LUT
// data and in the high byte for 16-bit data.
DicomFixture paletteImage(std::uint16_t lutBits, bool retired, std::size_t tableWords = 256) {
    DicomFixture fixture(1, 4, 8, "PALETTE COLOR");
    fixture.pixelBytes({0, 1, 128, 255});
    // A 16-bit table carries each 8-bit entry in its high byte, and an 8-bit table in its low
    // byte.
    int shift = lutBits == 8 ? 0 : 8;
    std::vector<std::uint16_t> red(tableWords), green(tableWords), blue(tableWords);
    for (std::size_t i = 0; i < tableWords; ++i) {
        red[i] = std::uint16_t(i << shift);
        // i % 256 keeps green within 0 to 255 for tables longer than 256 words. Entry 300 holds
        // 255 − 44 = 211.
        green[i] = std::uint16_t((255 - i % 256) << shift);
        blue[i] = std::uint16_t((i / 2) << shift);
    }
    if (!retired) {
        // Only the red descriptor is written: 256 entries, first mapped value 0, and lutBits bits
        // per entry. The retired large form carries a fourth value.
        fixture.usValues(DCM_RedPaletteColorLookupTableDescriptor, {256, 0, lutBits})
            .words(DCM_RedPaletteColorLookupTableData, red)
            .words(DCM_GreenPaletteColorLookupTableData, green)
            .words(DCM_BluePaletteColorLookupTableData, blue);
    } else {
        fixture
            .usValues(DCM_RETIRED_LargeRedPaletteColorLookupTableDescriptor, {256, 0, lutBits, 0})
            .words(DCM_RETIRED_LargeRedPaletteColorLookupTableData, red)
            .words(DCM_RETIRED_LargeGreenPaletteColorLookupTableData, green)
            .words(DCM_RETIRED_LargeBluePaletteColorLookupTableData, blue);
    }
    return fixture;
}

TEST_F(DisplayBitmaps, PaletteTablesGiveTheColourTable) {
    struct Case {
        const char* what;
        std::uint16_t lutBits;
        bool retired;
    } cases[] = {
        {"8-bit tables", 8, false},
        {"16-bit tables", 16, false},
        {"retired large tables", 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DicomFixture fixture = paletteImage(c.lutBits, c.retired);
        ImageProbe image;
        load(image, fixture);
        // ImageProbe exposes the table size and depth the image read from the descriptor.
        EXPECT_EQ(image.lutEntries, 256);
        EXPECT_EQ(image.lutBits, c.lutBits);
        PackedDibView view(image.GetHDib(0));
        ASSERT_TRUE(view.valid());
        EXPECT_EQ(view.bitCount(), 8);
        EXPECT_EQ(view.colorsUsed(), 256u);
        // 16-bit entries show their high byte, so every table form gives entry i as (i, 255 − i, i
        // / 2).
        for (unsigned i : {0u, 1u, 128u, 255u}) {
            EXPECT_EQ(view.color(i).rgbRed, i);
            EXPECT_EQ(view.color(i).rgbGreen, 255 - i);
            EXPECT_EQ(view.color(i).rgbBlue, i / 2);
        }
        // Palette pixels index the colour table as they stand.
        EXPECT_EQ(view.index(2, 0), 128);
        EXPECT_EQ(view.index(3, 0), 255);
    }
}

// Tables that are missing or shorter than their descriptor are reported when the file is
// loaded; a full 16-bit table that 8-bit pixels cannot index is simply not used.
TEST_F(DisplayBitmaps, UnusablePaletteGivesNoBitmap) {
    // Expected report text. It is given once, when the file is loaded.
    const std::string missing =
        "InitPaletteData () : Palette tables missing or shorter than their descriptor\n";
    struct Case {
        const char* what;
        std::function<DicomFixture()> make;
        bool reported;
    } cases[] = {
        {"table shorter than its descriptor", [] { return paletteImage(8, false, 200); }, true},
        {"no tables",
         [] {
             DicomFixture f(1, 4, 8, "PALETTE COLOR");
             f.usValues(DCM_RedPaletteColorLookupTableDescriptor, {256, 0, 8});
             f.pixelBytes({0, 1, 2, 3});
             return f;
         },
         true},
        {"no descriptor",
         [] {
             DicomFixture f = paletteImage(8, false);
             f.remove(DCM_RedPaletteColorLookupTableDescriptor);
             return f;
         },
         true},
        {"65536 entries for 8-bit pixels",
         [] {
             DicomFixture f = paletteImage(16, false, 65536);
             // In DICOM a first descriptor value of 0 stands for 65536 entries. 8-bit pixels
             // cannot index that table, and this case expects no report.
             f.usValues(DCM_RedPaletteColorLookupTableDescriptor, {0, 0, 16});
             return f;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DicomFixture fixture = c.make();
        ImageProbe image;
        EXPECT_EQ(diagnosticsOf([&] { load(image, fixture); }), c.reported ? missing : "");
        // The image still counts as a palette image, and GetHDib stays null on a second call too.
        EXPECT_EQ(image.IsPaletteImage(), 1);
        EXPECT_EQ(image.GetHDib(0), nullptr);
        EXPECT_EQ(image.GetHDib(0), nullptr);
    }
}

TEST_F(DisplayBitmaps, SixteenBitPaletteWithFullTableIsLookedUpPerPixel) {
    DicomFixture fixture(1, 2, 16, "PALETTE COLOR");
    // These are full 65536-entry tables whose entries are derived from the index itself.
    std::vector<std::uint16_t> red(65536), green(65536), blue(65536);
    for (std::size_t i = 0; i < 65536; ++i) {
        // Red carries the index's low byte and green its high byte, both placed in the entry's
        // high byte; blue is a constant 0x7F00.
        red[i] = std::uint16_t((i & 0xFF) << 8);
        green[i] = std::uint16_t(i & 0xFF00);
        blue[i] = 0x7F00;
    }
    fixture.usValues(DCM_RedPaletteColorLookupTableDescriptor, {0, 0, 16})
        .words(DCM_RedPaletteColorLookupTableData, red)
        .words(DCM_GreenPaletteColorLookupTableData, green)
        .words(DCM_BluePaletteColorLookupTableData, blue)
        .pixelWords({0x0102, 0xFFFF});
    KVT_DicomImage image;
    load(image, fixture);
    PackedDibView view(image.GetHDib(0));
    ASSERT_TRUE(view.valid());
    // A 16-bit palette frame becomes a 24-bit bitmap, looked up pixel by pixel.
    EXPECT_EQ(view.bitCount(), 24);
    // The stored word is the index as it stands: red repeats its low byte, green its high byte,
    // so an exchanged index would show 0x01 red and 0x02 green.
    const platform::RGBTRIPLE stored = view.rgb(0, 0);
    EXPECT_EQ(stored.rgbtRed, 0x02);
    EXPECT_EQ(stored.rgbtGreen, 0x01);
    EXPECT_EQ(stored.rgbtBlue, 0x7F);
    const platform::RGBTRIPLE last = view.rgb(1, 0);
    EXPECT_EQ(last.rgbtRed, 0xFF);
    EXPECT_EQ(last.rgbtGreen, 0xFF);
    EXPECT_EQ(last.rgbtBlue, 0x7F);
}

TEST_F(DisplayBitmaps, LinearBitmapSpansZeroToTheLastMaximum) {
    DicomFixture fixture = greyRamp(1, 4, 0, 40); // 0, 40, 80, 120
    KVT_DicomImage image;
    load(image, fixture);
    // Before any GetHDib the maximum is 0: every positive value is at the top of the ramp.
    void* early = image.GetLinearHDib(0);
    PackedDibView earlyView(early);
    platform::globalFree(early);
    ASSERT_TRUE(earlyView.valid());
    EXPECT_EQ(earlyView.index(0, 0), 0);
    EXPECT_EQ(earlyView.index(1, 0), 235);

    // The window (10, 100) does not affect the linear bitmap. It maps 0 to the last measured
    // maximum, here 120, onto 0 to 235.
    image.SetWindowing(10, 100);
    ASSERT_NE(image.GetHDib(0), nullptr);
    void* linear = image.GetLinearHDib(0);
    PackedDibView view(linear);
    EXPECT_EQ(view.index(0, 0), 0);
    EXPECT_EQ(view.index(2, 0), 156); // trunc(80 x 235 / 120)
    EXPECT_EQ(view.index(3, 0), 235);
    EXPECT_NE(linear, image.GetHDib(0)) << "not the cached bitmap";
    platform::globalFree(linear);
}

TEST_F(DisplayBitmaps, PixelBoundariesFollowTheRawImageTheBitmapIsMadeFrom) {
    DicomFixture fixture = greyRamp(2, 2, 10, 10); // 10, 20 / 30, 40
    KVT_DicomImage image;
    load(image, fixture);
    long min = 0, max = 0;
    // Setting the window drops the cached bitmap, so each call makes a new bitmap from the raw
    // image and reads the bounds that bitmap measured.
    auto bounds = [&] {
        image.SetWindowing(5, 5);
        EXPECT_NE(image.GetHDib(0), nullptr);
        image.GetPixelBoundaries(min, max);
        return std::pair(min, max);
    };
    EXPECT_EQ(bounds(), std::pair(10L, 40L));
    EXPECT_EQ(bounds(), std::pair(10L, 40L));

    // A fresh frame is measured before it is zoomed; the kept zoomed raw image afterwards.
    image.SetZoom(0.5, ZoomDuplicate);
    // The second bitmap at zoom 0.5 is made from the kept one-pixel raw image, whose only value is
    // 10.
    EXPECT_EQ(bounds(), std::pair(10L, 40L));
    EXPECT_EQ(bounds(), std::pair(10L, 10L));

    // A raw image loaded again from a changed file is measured again.
    image.SetZoom(1.0, ZoomDuplicate);
    EXPECT_EQ(bounds(), std::pair(10L, 40L));
    // The file is rewritten with values 50 to 53. UnloadData drops the raw image, so the next
    // bitmap is read from the file again.
    DicomFixture changed = greyRamp(2, 2, 50, 1);
    write(changed);
    EXPECT_EQ(image.UnloadData(0), 1);
    EXPECT_EQ(bounds(), std::pair(50L, 53L));
}

TEST_F(DisplayBitmaps, CompressionOnReplacesCachedBitmapsByMotionJpegFrames) {
    DicomFixture fixture = greyRamp(16, 16, 0, 1);
    KVT_DicomImage image;
    load(image, fixture);
    platform::ScriptedUi ui;
    // The scripted UI supplies the compressor choice that kvOpenCompressor takes up.
    ui.compressorAnswers.push_back(KvCompressorChoice{kvMotionJpegHandler, 90});
    ASSERT_EQ(kvOpenCompressor(image.GetHDib(0), 1), 1);
    image.SetDibCompression(1);
    platform::BITMAPINFOHEADER header{};
    std::vector<std::uint8_t> compressed = blockBytes(image.GetHDib(0));
    ASSERT_GE(compressed.size(), sizeof header);
    std::memcpy(&header, compressed.data(), sizeof header);
    // With compression on, the cached block starts with a bitmap header whose compression field
    // names the chosen handler and keeps the 16-pixel width.
    EXPECT_EQ(header.biCompression, kvMotionJpegHandler);
    EXPECT_EQ(header.biWidth, 16);

    // Turning compression off again gives the plain 8-bit grey bitmap.
    image.SetDibCompression(0);
    EXPECT_EQ(PackedDibView(image.GetHDib(0)).bitCount(), 8);
    // Compression on without a chosen compressor keeps bitmaps as they are.
    kvCloseCompressor();
    image.SetDibCompression(1);
    PackedDibView plain(image.GetHDib(0));
    EXPECT_TRUE(plain.valid());
    EXPECT_EQ(plain.bitCount(), 8);
}

TEST_F(DisplayBitmaps, ZeroOrHugeZoomFailsTheFrameWithoutAllocating) {
    // Zero, negative and very large factors each give no display size, no raw image, no bitmap and
    // no linear bitmap. Their diagnostics are captured and ignored.
    for (double factor : {0.0, -2.0, 1e6}) {
        SCOPED_TRACE(factor);
        DicomFixture fixture = greyRamp(4, 4, 0, 1);
        KVT_DicomImage image;
        load(image, fixture);
        image.SetZoom(factor, ZoomDuplicate);
        unsigned short width = 1, height = 1;
        EXPECT_EQ(image.GetDisplaySize(width, height), 0);
        diagnosticsOf([&] {
            EXPECT_EQ(image.GetHDib(0), nullptr);
            EXPECT_EQ(image.GetPixelData(0), nullptr);
            EXPECT_EQ(image.GetLinearHDib(0), nullptr);
        });
        // Back at a sane zoom the frame is shown again.
        image.SetZoom(2.0, ZoomDuplicate);
        // A 4-pixel frame at zoom 2 is 8 pixels wide.
        EXPECT_EQ(PackedDibView(image.GetHDib(0)).width(), 8);
    }
}

} // namespace
} // namespace gravon::test
