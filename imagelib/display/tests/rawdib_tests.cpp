/*
 * Tests the three raw-image bitmap builders and kvMakeWidthLevel. Fixtures from dibfixtures do the
 * setup and the checks: rawDesc builds a descriptor from width, height, bits, window width, window
 * centre and invert; blockOf wraps data in a block; headerOf, tableOf and pixelsOf read a bitmap
 * back. The grey tests fix the 236-level ramp, how the window maps stored values onto it, the row
 * flip, the default window and which inputs are refused. windowIndex gives the per-pixel
 * reference. The RGB and palette tests fix byte order, which byte of each table word is used, and
 * how lookups are bounded.
 */
#include "imagelib/display/rawdib.h"

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "imagelib/display/windowing.h"

#include <gtest/gtest.h>

using namespace gravon::test;

namespace {

std::uint32_t grey(std::uint32_t level) {
    // Copies one byte into red, green and blue, so 51 gives 0x333333.
    return level * 0x010101;
}

TEST(GreyDibTest, RampOf236LevelsAndItsInversion) {
    // Index i holds level i * 255 / 235: 47 gives 11985 / 235 = 51, 117 gives 126.96 truncated to
    // 126, and 234 gives 253.
    const std::pair<unsigned, std::uint32_t> levels[] = {
        {0, 0}, {1, 1}, {2, 2}, {47, 51}, {117, 126}, {234, 253}, {235, 255}};
    Block raw = blockOf(std::vector<std::uint8_t>{0, 1, 2, 3});
    for (int invert : {0, 1}) {
        // The window 4/2 only affects pixels; the ramp checked here does not depend on it.
        CRawImgDesc desc = rawDesc(2, 2, 8, 4, 2, invert);
        Block dib(kvMakeDibFromRawImg(raw.get(), &desc, 236));
        ASSERT_TRUE(dib);
        const std::vector<std::uint32_t> table = tableOf(dib.get());
        ASSERT_EQ(table.size(), 236u);
        for (auto [index, level] : levels)
            EXPECT_EQ(table[index], grey(invert ? 255 - level : level)) << index;
        const platform::BITMAPINFOHEADER header = headerOf(dib.get());
        EXPECT_EQ(header.biBitCount, 8);
        EXPECT_EQ(header.biClrUsed, 236u);
        // Two rows of two 8-bit pixels, each row padded to 4 bytes, give 8.
        EXPECT_EQ(header.biSizeImage, 8u);
        EXPECT_EQ(header.biCompression, platform::BI_RGB);
    }
}

// Holds a stored-value row and the ramp index each value must reach under one window.
struct WindowCase {
    const char* what;
    int windowWidth;
    int windowCenter;
    std::vector<std::uint16_t> values;
    std::vector<std::uint32_t> indices;
};

TEST(GreyDibTest, WindowMapsStoredValuesOntoTheRamp) {
    // For 400/1064, lo = 864 and hi = 1264. So 865 maps to 1 * 235 / 400 = 0.59, truncated to 0,
    // and 1064 maps to 200 * 235 / 400 = 117.5, which gives 117.
    const WindowCase cases[] = {
        // Stored values are HU + 1024: HU -160 and below black, HU 240 and above white.
        {"CT 400/1064",
         400,
         1064,
         {0, 863, 864, 865, 1064, 1263, 1264, 4095},
         {0, 0, 0, 0, 117, 234, 235, 235}},
        {"width 1 is a threshold", 1, 100, {99, 100, 101, 60000}, {0, 0, 235, 235}},
        {"width 0 is a threshold", 0, 100, {99, 100, 101, 102}, {0, 0, 235, 235}},
        {"odd width truncates its half", 5, 10, {8, 9, 10, 11, 12}, {0, 58, 117, 176, 235}},
        {"window beyond the words", 10, 70000, {0, 65535}, {0, 0}},
    };
    for (const WindowCase& c : cases) {
        Block raw = blockOf(c.values);
        CRawImgDesc desc =
            rawDesc(static_cast<int>(c.values.size()), 1, 16, c.windowWidth, c.windowCenter);
        Block dib(kvMakeDibFromRawImg(raw.get(), &desc, 236));
        ASSERT_TRUE(dib) << c.what;
        EXPECT_EQ(pixelsOf(dib.get()), c.indices) << c.what;
    }
}

// The window mapping written out pixel by pixel, as the reference for whole rows.
std::uint32_t windowIndex(std::int64_t v, std::int64_t width, std::int64_t center) {
    // Both halves use width / 2 truncated, so an odd width loses one from its span.
    const std::int64_t lo = center - width / 2;
    std::int64_t hi = center + width / 2;
    // A width of 0 or 1 leaves hi equal to lo; widening by one turns the window into a threshold
    // at lo.
    if (hi <= lo)
        hi = lo + 1;
    if (v <= lo)
        return 0;
    if (v >= hi)
        return 235;
    // The fraction of the window is scaled to 235 and truncated toward zero.
    return static_cast<std::uint32_t>(static_cast<double>(v - lo) * 235 /
                                      static_cast<double>(hi - lo));
}

TEST(GreyDibTest, WideRowsMapEveryPixelLikeTheFormula) {
    // 37 columns: whole runs of sixteen and a tail, with the extreme words at the row ends.
    const int width = 37, height = 3;
    std::vector<std::uint16_t> words;
    for (int i = 0; i < width * height; ++i)
        words.push_back(static_cast<std::uint16_t>(i * 2654435761u >> 16));
    words.front() = 0;
    words[width - 1] = 65535;
    words.back() = 65535;
    Block raw = blockOf(words);
    // 65535/32767 spans lo 0 to hi 65534; 3/40000 is a narrow window; 0/65534 is a threshold that
    // only 65535 crosses.
    const std::pair<int, int> windows[] = {{400, 1064}, {65535, 32767}, {3, 40000}, {0, 65534}};
    for (auto [windowWidth, windowCenter] : windows) {
        CRawImgDesc desc = rawDesc(width, height, 16, windowWidth, windowCenter);
        Block dib(kvMakeDibFromRawImg(raw.get(), &desc, 236));
        ASSERT_TRUE(dib);
        std::vector<std::uint32_t> expected;
        for (std::uint16_t v : words)
            expected.push_back(windowIndex(v, windowWidth, windowCenter));
        EXPECT_EQ(pixelsOf(dib.get()), expected) << windowWidth << "/" << windowCenter;
    }
}

TEST(GreyDibTest, FlatFrameMapsToIndexZeroUnderItsDefaultWindow) {
    for (int bits : {8, 16}) {
        Block raw = bits == 8 ? blockOf(std::vector<std::uint8_t>(6, 77))
                              : blockOf(std::vector<std::uint16_t>(6, 77));
        CRawImgDesc desc = rawDesc(3, 2, bits);
        // kvMakeWidthLevel returns 0 even on success; its result is the range and window written
        // into the descriptor.
        EXPECT_EQ(kvMakeWidthLevel(raw.get(), &desc), 0);
        EXPECT_EQ(desc.windowWidth, 0);
        EXPECT_EQ(desc.windowCenter, 77);
        Block dib(kvMakeDibFromRawImg(raw.get(), &desc, 236));
        // Width 0 with centre 77 widens to the range 77 to 78, and 77 <= lo, so every pixel is
        // index 0.
        EXPECT_EQ(pixelsOf(dib.get()), std::vector<std::uint32_t>(6, 0)) << bits;
    }
}

TEST(GreyDibTest, FirstRawRowBecomesTheLastBitmapRow) {
    Block raw = blockOf(std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255});
    // Window 255/127 gives lo 0 and hi 254: 0 maps to index 0 and 255 to index 235.
    CRawImgDesc desc = rawDesc(3, 2, 8, 255, 127);
    Block dib(kvMakeDibFromRawImg(raw.get(), &desc, 236));
    platform::LockedBlock block(dib.get());
    // Skips the 40-byte header and the 236-entry table of 4 bytes each.
    const std::uint8_t* rows = block.bytes() + 40 + 944;
    EXPECT_EQ(rows[0], 235); // bottom row stored first: the raw image's last row
    // The 3-byte row is padded to 4, so byte 4 starts the next stored row, the raw first row of
    // zeros.
    EXPECT_EQ(rows[4], 0);   // rows padded to 4 bytes
}

TEST(GreyDibTest, DefaultWindowSpansTheFrameRange) {
    Block words = blockOf(std::vector<std::uint16_t>{5, 900, 17, 3});
    CRawImgDesc desc = rawDesc(2, 2, 16);
    kvMakeWidthLevel(words.get(), &desc);
    EXPECT_EQ(desc.minValue, 3);
    EXPECT_EQ(desc.maxValue, 900);
    // 900 - 3 = 897, and the centre is 3 + 897 / 2 = 451.
    EXPECT_EQ(desc.windowWidth, 897);
    EXPECT_EQ(desc.windowCenter, 451);

    Block bytes = blockOf(std::vector<std::uint8_t>{200, 10, 30, 40});
    CRawImgDesc byteDesc = rawDesc(2, 2, 8);
    kvMakeWidthLevel(bytes.get(), &byteDesc);
    EXPECT_EQ(byteDesc.minValue, 10);
    EXPECT_EQ(byteDesc.maxValue, 200);
}

TEST(GreyDibTest, EmptyOrShortRawImagesAreRefused) {
    Block empty(platform::globalAlloc(0));
    Block three = blockOf(std::vector<std::uint8_t>{1, 2, 3});
    // Null, an empty block, and three bytes where a 2 x 2 8-bit frame needs four.
    for (void* raw : {static_cast<void*>(nullptr), empty.get(), three.get()}) {
        CRawImgDesc desc = rawDesc(2, 2, 8, 11, 22);
        // The sentinels show that a refused frame leaves the descriptor unchanged.
        desc.minValue = desc.maxValue = -1;
        EXPECT_EQ(kvMakeWidthLevel(raw, &desc), 0);
        EXPECT_EQ(desc.minValue, -1);
        EXPECT_EQ(desc.windowWidth, 11);
        EXPECT_EQ(kvMakeDibFromRawImg(raw, &desc, 236), nullptr);
        EXPECT_EQ(kvMakeDibFromRawRGBImg(raw, &desc), nullptr);
    }
    Block four = blockOf(std::vector<std::uint8_t>{1, 2, 3, 4});
    CRawImgDesc words = rawDesc(2, 2, 16);
    // Sixteen-bit samples need 8 bytes for 2 x 2, and only 4 are given.
    EXPECT_EQ(kvMakeDibFromRawImg(four.get(), &words, 236), nullptr);
    CRawImgDesc bytes = rawDesc(2, 2, 8);
    // Levels outside 2 to 256 are refused even though the frame is complete.
    for (unsigned short levels : {0, 1, 257})
        EXPECT_EQ(kvMakeDibFromRawImg(four.get(), &bytes, levels), nullptr) << levels;
    EXPECT_EQ(kvMakeDibFromRawImg(four.get(), nullptr, 236), nullptr);
}

TEST(RgbDibTest, TripletsBecomeBlueGreenRedRowsFlipped) {
    Block raw = blockOf(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    CRawImgDesc desc = rawDesc(2, 2, 8);
    Block dib(kvMakeDibFromRawRGBImg(raw.get(), &desc));
    ASSERT_TRUE(dib);
    EXPECT_EQ(headerOf(dib.get()).biBitCount, 24);
    EXPECT_EQ(headerOf(dib.get()).biClrUsed, 0u);
    // Two rows of 6 bytes, each padded to 8, give 16.
    EXPECT_EQ(headerOf(dib.get()).biSizeImage, 16u);
    // Raw triplets read red, green, blue, so 1, 2, 3 shows as 0x010203.
    EXPECT_EQ(pixelsOf(dib.get()),
              (std::vector<std::uint32_t>{0x010203, 0x040506, 0x070809, 0x0A0B0C}));
}

struct Tables {
    std::vector<unsigned short> red, green, blue;
};

// Red k, green 0xFFFF - k, and blue k * 7 wrapped to 16 bits make each entry distinguishable by
// each channel.
Tables tablesOf(std::size_t entries) {
    Tables t{std::vector<unsigned short>(entries), std::vector<unsigned short>(entries),
             std::vector<unsigned short>(entries)};
    for (std::size_t k = 0; k < entries; ++k) {
        t.red[k] = static_cast<unsigned short>(k);
        t.green[k] = static_cast<unsigned short>(0xFFFF - k);
        t.blue[k] = static_cast<unsigned short>(k * 7);
    }
    return t;
}

TEST(PaletteDibTest, ColourTableTakesLowBytesOf8BitAndHighBytesOf16BitData) {
    Tables t{{0xAB12, 0x0001}, {0xCD34, 0x0002}, {0xEF56, 0x0003}};
    Block raw = blockOf(std::vector<std::uint8_t>{1, 0, 0, 1});
    // 8-bit LUT data takes the low bytes 12, 34, 56; 16-bit takes the high bytes AB, CD, EF.
    for (auto [lutBits, expected] : {std::pair{8, 0x123456u}, std::pair{16, 0xABCDEFu}}) {
        CRawImgDesc desc = rawDesc(2, 2, 8);
        Block dib(kvMakeDibFromRawPaletteImg(raw.get(), &desc, t.red.data(), t.green.data(),
                                             t.blue.data(), 2, static_cast<unsigned char>(lutBits),
                                             2));
        ASSERT_TRUE(dib);
        EXPECT_EQ(headerOf(dib.get()).biBitCount, 8);
        EXPECT_EQ(headerOf(dib.get()).biClrUsed, 2u);
        EXPECT_EQ(tableOf(dib.get())[0], expected) << lutBits;
        EXPECT_EQ(pixelsOf(dib.get()), (std::vector<std::uint32_t>{1, 0, 0, 1}));
    }
}

TEST(PaletteDibTest, WordIndicesStayInsideTheTable) {
    Tables t = tablesOf(256);
    Block raw = blockOf(std::vector<std::uint16_t>{0, 255, 256, 40000});
    CRawImgDesc desc = rawDesc(4, 1, 16);
    Block dib(kvMakeDibFromRawPaletteImg(raw.get(), &desc, t.red.data(), t.green.data(),
                                         t.blue.data(), 256, 16, 256));
    ASSERT_TRUE(dib);
    // Words 256 and 40000 lie past a 256-entry table and show as its last index, 255.
    EXPECT_EQ(pixelsOf(dib.get()), (std::vector<std::uint32_t>{0, 255, 255, 255}));
}

// The stored word indexes the tables as it stands (red word k is k, so 0x0102 shows red 0x01
// from 16-bit data and 0x02 from 8-bit data); the LUT depth picks the byte as for smaller tables.
TEST(PaletteDibTest, FullSixteenBitTableLooksUpEachPixel) {
    Tables t = tablesOf(65536);
    const std::vector<std::uint16_t> pixels = {0, 1, 0x0102, 0xFFFF};
    Block raw = blockOf(pixels);
    for (unsigned char lutBits : {8, 16}) {
        CRawImgDesc desc = rawDesc(2, 2, 16);
        Block dib(kvMakeDibFromRawPaletteImg(raw.get(), &desc, t.red.data(), t.green.data(),
                                             t.blue.data(), 0, lutBits, 65536));
        ASSERT_TRUE(dib);
        EXPECT_EQ(headerOf(dib.get()).biBitCount, 24);
        const unsigned shift = lutBits == 8 ? 0 : 8;
        std::vector<std::uint32_t> expected;
        for (std::uint16_t p : pixels)
            expected.push_back(std::uint32_t(t.red[p] >> shift & 0xFF) << 16 |
                               std::uint32_t(t.green[p] >> shift & 0xFF) << 8 |
                               std::uint32_t(t.blue[p] >> shift & 0xFF));
        EXPECT_EQ(pixelsOf(dib.get()), expected) << int(lutBits);
    }
}

TEST(PaletteDibTest, TablesShorterThanTheDescriptorAreRefused) {
    Tables t = tablesOf(300);
    Block raw = blockOf(std::vector<std::uint8_t>{0, 1, 2, 3});
    CRawImgDesc desc = rawDesc(2, 2, 8);
    // 256 entries need 256 words; 255 is one short.
    EXPECT_EQ(kvMakeDibFromRawPaletteImg(raw.get(), &desc, t.red.data(), t.green.data(),
                                         t.blue.data(), 256, 16, 255),
              nullptr);
    // entries 0 needs 65536 words, far more than 300.
    EXPECT_EQ(kvMakeDibFromRawPaletteImg(raw.get(), &desc, t.red.data(), t.green.data(),
                                         t.blue.data(), 0, 16, 300),
              nullptr);
    // With lutWords left at kvLutWordsUnknown, a null red table is still refused.
    EXPECT_EQ(
        kvMakeDibFromRawPaletteImg(raw.get(), &desc, nullptr, t.green.data(), t.blue.data(), 4, 16),
        nullptr);
    Block shortRaw = blockOf(std::vector<std::uint8_t>{0, 1, 2});
    // Three bytes cannot fill the 2 x 2 frame, even with tables that are long enough.
    EXPECT_EQ(kvMakeDibFromRawPaletteImg(shortRaw.get(), &desc, t.red.data(), t.green.data(),
                                         t.blue.data(), 4, 16, 300),
              nullptr);
}

TEST(PaletteDibTest, MidSizedTablesAreShownInTrueColour) {
    Tables t = tablesOf(300);
    // 1000 lies past the 300 entries and is shown like the last entry, 299.
    Block raw = blockOf(std::vector<std::uint16_t>{299, 1000});
    CRawImgDesc desc = rawDesc(2, 1, 16);
    Block dib(kvMakeDibFromRawPaletteImg(raw.get(), &desc, t.red.data(), t.green.data(),
                                         t.blue.data(), 300, 16, 300));
    ASSERT_TRUE(dib);
    EXPECT_EQ(headerOf(dib.get()).biBitCount, 24);
    // Entry 299 is red 0x012B, green 0xFED4 and blue 0x082D, so the high bytes give 0x01FE08.
    const std::uint32_t last = std::uint32_t(t.red[299] >> 8) << 16 |
                               std::uint32_t(t.green[299] >> 8) << 8 |
                               std::uint32_t(t.blue[299] >> 8);
    EXPECT_EQ(pixelsOf(dib.get()), (std::vector<std::uint32_t>{last, last}));
}

} // namespace
