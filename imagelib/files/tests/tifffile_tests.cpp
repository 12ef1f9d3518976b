// TIFF files: the tag table we write as tiffinfo shows it, pixels as ImageMagick reads them,
// and files of ImageMagick and libtiff's tools in every photometric form we read.
#include "imagelib/files/tests/picturefixtures.h"
#include "imagelib/files/tifffile.h"
#include "platform/scriptedui.h"

#include <gmock/gmock.h>

#include <optional>

namespace gravon::test {
namespace {

using korva::test::runCommand;
using korva::test::TempDir;
using testing::HasSubstr;

// Runs libtiff's tiffinfo with -c, which also prints the colour map entries that the palette test
// looks for, and returns its output. A non-zero exit fails the test without stopping it, so the
// caller's substring checks still run on whatever was printed.
std::string tiffinfo(const std::filesystem::path& path) {
    const korva::test::CommandResult result = runCommand({"tiffinfo", "-c", path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// A palette bitmap must be written with the fixed tag table and a colour map of exactly 256
// entries. ImageMagick and our own reader must then both read it back to the same colours and
// indices.
TEST(TiffFile, PaletteBitmapCarriesTheTagTableAndA256EntryMap) {
    TempDir dir;
    const Block dib = greyDisplayDib(100, 30);
    const auto path = dir / "grey.tif";
    ASSERT_EQ(kvWriteTiff(nullptr, dib.get(), path.c_str()), 1);

    const std::string info = tiffinfo(path);
    // Rows/Strip 81 is the 8192-byte strip divided by 100 one-byte pixels, 81.92 rounded down.
    for (const char* line :
         {"Image Width: 100 Image Length: 30", "Bits/Sample: 8", "Compression Scheme: None",
          "Photometric Interpretation: palette color (RGB from colormap)", "FillOrder: msb-to-lsb",
          "Orientation: row 0 top, col 0 lhs", "Samples/Pixel: 1", "Rows/Strip: 81",
          "Planar Configuration: single image plane", "DocumentName: DICOM Conversion",
          "ImageDescription: DICOM file"})
        EXPECT_THAT(info, HasSubstr(line));
    // The writer stores each 8-bit component times 257, so 255 becomes 65535 and the 126 at entry
    // 117 becomes 32382.
    EXPECT_THAT(info, HasSubstr("   235: 65535 65535 65535"));
    EXPECT_THAT(info, HasSubstr("   117: 32382 32382 32382"));
    // identify counts 236 colours. Every map entry from 236 to 255 must be zero, because the
    // writer leaves entries past the bitmap's colours at 0.
    for (int entry = 236; entry < 256; ++entry)
        EXPECT_THAT(info, HasSubstr("   " + std::to_string(entry) + ":     0     0     0"));
    EXPECT_THAT(info, testing::Not(HasSubstr("   256:")));
    EXPECT_EQ(identify(path, "%w %h %k"), "100 30 236");

    // ImageMagick's decoding of our file must give the source bitmap's colours. The round trip
    // through kvReadTiff must keep both the indices and the table colours.
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
    const Block read(kvReadTiff(nullptr, path.c_str()));
    ASSERT_TRUE(read);
    EXPECT_EQ(pixelsOf(read.get()), pixelsOf(dib.get()));
    EXPECT_EQ(rgbOf(read.get()), rgbOf(dib.get()));
}

TEST(TiffFile, ColourBitmapIsWrittenAsRgbStrips) {
    TempDir dir;
    // A 24-bit bitmap 50 pixels wide makes 150-byte RGB rows.
    const Block dib = makeDib(50, 20, 24, {}, patternColours(50, 20));
    const auto path = dir / "colour.tif";
    ASSERT_EQ(kvWriteTiff(nullptr, dib.get(), path.c_str()), 1);
    const std::string info = tiffinfo(path);
    EXPECT_THAT(info, HasSubstr("Photometric Interpretation: RGB color"));
    EXPECT_THAT(info, HasSubstr("Samples/Pixel: 3"));
    EXPECT_THAT(info, HasSubstr("Rows/Strip: 54")); // 8192 / 150
    EXPECT_THAT(info, testing::Not(HasSubstr("Color Map")));
    EXPECT_EQ(identify(path, "%w %h %k"), "50 20 " + std::to_string(colourCount(dib.get())));
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
    const Block read(kvReadTiff(nullptr, path.c_str()));
    // A 24-bit file must read back to exactly the bytes of the bitmap that was written.
    EXPECT_EQ(bytesOf(read.get()), bytesOf(dib.get()));
}

// Rows longer than a strip would make the strip height 0, which readers refuse.
TEST(TiffFile, RowWiderThanAStripGetsOneRowPerStrip) {
    TempDir dir;
    // Each row is 3000 × 3 = 9000 bytes, more than the 8192 of a strip. So 8192 / 9000 rounds to
    // 0, and the writer's floor of 1 must show.
    const Block dib = makeDib(3000, 2, 24, {}, patternColours(3000, 2));
    const auto path = dir / "wide.tif";
    ASSERT_EQ(kvWriteTiff(nullptr, dib.get(), path.c_str()), 1);
    EXPECT_THAT(tiffinfo(path), HasSubstr("Rows/Strip: 1"));
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
}

// The tag table says 8 bits per sample, so packed pixels are widened to one index byte each.
TEST(TiffFile, NarrowPaletteBitmapsAreWrittenAsIndexBytes) {
    TempDir dir;
    const std::vector<std::uint32_t> colours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                                0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    // One-bit pixels get the first two colours and four-bit pixels the first eight. The same file
    // name is written over on each pass.
    for (int bitCount : {1, 4}) {
        SCOPED_TRACE(bitCount);
        const std::vector<std::uint32_t> table(colours.begin(),
                                               colours.begin() + (bitCount == 1 ? 2 : 8));
        const Block dib = makeDib(11, 3, bitCount, table,
                                  patternPixels(11, 3, static_cast<unsigned>(table.size())));
        const auto path = dir / "narrow.tif";
        ASSERT_EQ(kvWriteTiff(nullptr, dib.get(), path.c_str()), 1);
        // Even 1-bit and 4-bit sources must come out as 8 bits per sample, one index byte per
        // pixel.
        EXPECT_THAT(tiffinfo(path), HasSubstr("Bits/Sample: 8"));
        EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
    }
}

TEST(TiffFile, ReadsEveryPhotometricFormOfOtherWriters) {
    TempDir dir;
    // Every case converts one seeded 23×13 plasma picture, so each file holds the same colours in
    // another form.
    const auto source = dir / "source.png";
    ASSERT_EQ(magick({"-size", "23x13", "plasma:fractal", "-seed", "9", source.string()}).exitCode,
              0);
    const auto ppm = dir / "source.ppm";
    ASSERT_EQ(magick({source.string(), ppm.string()}).exitCode, 0);
    const auto fromPpm = dir / "ppm2tiff.tif";
    // ppm2tiff and tiffcp are libtiff's own tools, so their files are read alongside
    // ImageMagick's.
    ASSERT_EQ(runCommand({"ppm2tiff", ppm.string(), fromPpm.string()}).exitCode, 0);
    const auto greyMagick = dir / "grey.tif";
    ASSERT_EQ(magick({source.string(), "-colorspace", "Gray", "-depth", "8", greyMagick.string()})
                  .exitCode,
              0);
    const auto greyLzw = dir / "greylzw.tif";
    // tiffcp re-encodes the grey file with LZW at 3 rows per strip, so the reader must cope with
    // compressed input spread over several strips.
    ASSERT_EQ(runCommand({"tiffcp", "-c", "lzw", "-r", "3", greyMagick.string(), greyLzw.string()})
                  .exitCode,
              0);

    struct Case {
        std::string name;
        std::vector<std::string> options; // ImageMagick options; empty: the file exists already
        // The depth of the bitmap we expect: 24 for RGB photometric files and 8 for every grey and
        // palette form.
        int bitCount;
    };
    // The RGBA file still reads as 24 bits because its fourth sample is passed over. The 4-bit
    // palette and grey files widen to 8-bit bitmaps.
    const std::vector<Case> cases = {
        {"rgb.tif", {"-type", "TrueColor", "-depth", "8"}, 24},
        {"rgb16.tif", {"-type", "TrueColor", "-depth", "16"}, 24},
        {"rgba.tif", {"-type", "TrueColorAlpha", "-depth", "8"}, 24},
        {"palette.tif", {"-type", "Palette", "-colors", "60", "-depth", "8"}, 8},
        {"palette4.tif", {"-type", "Palette", "-colors", "12", "-depth", "4"}, 8},
        {"miniswhite.tif",
         {"-colorspace", "Gray", "-depth", "8", "-define", "tiff:photometric=min-is-white"},
         8},
        {"bilevel.tif", {"-monochrome"}, 8},
        {"grey4.tif", {"-colorspace", "Gray", "-depth", "4"}, 8},
        {"grey.tif", {}, 8},
        {"greylzw.tif", {}, 8},
        {"ppm2tiff.tif", {}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        // Cases with options are made from the source here; the others were made above.
        if (!c.options.empty()) {
            std::vector<std::string> args{source.string()};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(path.string());
            ASSERT_EQ(magick(args).exitCode, 0);
        }
        const Block dib(kvReadTiff(nullptr, path.c_str()));
        ASSERT_TRUE(dib);
        // Every form must keep the source's 23×13 size.
        EXPECT_EQ(headerOf(dib.get()).biBitCount, c.bitCount);
        EXPECT_EQ(headerOf(dib.get()).biWidth, 23);
        EXPECT_EQ(headerOf(dib.get()).biHeight, 13);
        // Samples of other depths are scaled to 8 bits by us and rounded by ImageMagick.
        EXPECT_LE(largestDifference(rgbOf(dib.get()), magickRgb(path)), 1);
    }
}

// Our lines and boxes only: libtiff's own printouts to standard error stay silent.
TEST(TiffFile, OpenFailuresAreReported) {
    // ScriptedUi records message boxes in ui.messages instead of showing them, so the write
    // failure's box can be checked.
    platform::ScriptedUi ui;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // A failed read prints one diagnostic line to standard output and shows no box.
    EXPECT_EQ(kvReadTiff(nullptr, "/nonexistent/a.tif"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error opening input file as TIFF\n");
    const Block dib = greyDisplayDib(8, 8);
    // A failed write shows one error box naming the path and prints nothing.
    EXPECT_EQ(kvWriteTiff(nullptr, dib.get(), "/nonexistent/b.tif"), 0);
    // libtiff's own complaints about both bad paths must not reach standard error, since
    // openQuietTiff gives each file handlers that swallow them.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "TiffFile :\nCan't open /nonexistent/b.tif\n");
}

// The fixture's small TIFF with only its first rowsPresent rows kept. A value of 4 gives the whole
// 4×4 picture and 2 gives only the first 8 pixels, as the cut-file test checks.
std::vector<std::uint8_t> cutGreyTiff(int rowsPresent) {
    TinyTiff tiff;
    tiff.rowsPresent = rowsPresent;
    return tiff.bytes();
}

// Under the address sanitizer: tags that make rows longer than the strips hold, odd depths and
// sample counts, separate planes, must be converted from buffers big enough for them.
TEST(TiffFile, TagsThatLieAboutTheRowsStayInsideTheBuffers) {
    TempDir dir;
    struct Case {
        const char* name;
        TinyTiff tiff;
        bool readable;
    };
    // Each unreadable case is refused by a check in the reader. One RGB sample fails
    // newBitmapFor's sample test, seven samples fail showableSampleCount, 32 bits fails the 16-bit
    // limit in kvReadTiff, and a 9-bit palette fails because its indices do not fit an 8-bit
    // bitmap.
    const Case cases[] = {
        {"16-bit grey in 4-byte strips", {16, 1, 1, 1, 4}, true},
        {"RGB in 4-byte strips", {8, 3, 2, 1, 4}, true},
        {"RGB in separate planes", {8, 3, 2, 2, 4}, true},
        {"RGB with one sample", {8, 1, 2, 1, 4}, false},
        {"seven grey samples", {8, 7, 1, 1, 4}, false},
        {"3-bit min-is-white", {3, 1, 0, 1, 4}, true},
        {"12-bit RGBA", {12, 4, 2, 1, 2}, true},
        {"separated inks", {8, 4, 5, 1, 4}, true},
        {"32-bit grey", {32, 1, 1, 1, 4}, false},
        {"9-bit palette", {9, 1, 3, 1, 4, std::vector<std::uint16_t>(3 * 512)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "lying.tif";
        writeBytes(path, c.tiff.bytes());
        // The reader's diagnostics go to standard output; capturing and dropping them keeps the
        // test output quiet.
        testing::internal::CaptureStdout();
        void* dib = kvReadTiff(nullptr, path.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(dib != nullptr, c.readable);
        if (dib) {
            // Every readable case must give the fixture's 4-pixel width and 16 pixels in all,
            // however its tags describe the rows.
            EXPECT_EQ(headerOf(dib).biWidth, 4);
            EXPECT_EQ(pixelsOf(dib).size(), 16u);
        }
        // The bitmap is held in a raw pointer here rather than a Block, so it is freed by hand.
        platform::globalFree(dib);
    }
}

// Writers that store each component as colour × 256 leave the low byte 0: the colour is the
// high byte of every map.
TEST(TiffFile, ColourMapsGiveTheHighByteOfEachComponent) {
    TempDir dir;
    TinyTiff tiff;
    // Photometric 3 is the TIFF code for a palette image.
    tiff.photometric = 3;
    // Component c of entry i is ((i + 50c) mod 256) shifted into the high byte. Entry 1 is red 1,
    // green 51 and blue 101, which the reader must give as 0x013365. Entry 123 gives 0x7B, 0xAD
    // and 0xDF.
    for (unsigned component = 0; component < 3; ++component)
        for (unsigned i = 0; i < 256; ++i)
            tiff.colorMap.push_back(static_cast<std::uint16_t>((i + 50 * component) % 256 << 8));
    const auto path = dir / "map256.tif";
    writeBytes(path, tiff.bytes());
    const Block dib(kvReadTiff(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    // An 8-bit palette file gives 1 << 8 = 256 table entries.
    EXPECT_EQ(headerOf(dib.get()).biClrUsed, 256u);
    const std::vector<std::uint32_t> table = tableOf(dib.get());
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[1], 0x013365u);
    EXPECT_EQ(table[123], 0x7BADDFu);
    // Pixels keep the fixture's indices, so the sixth one is 41.
    EXPECT_EQ(pixelsOf(dib.get())[5], 41u);
    EXPECT_LE(largestDifference(rgbOf(dib.get()), magickRgb(path)), 1);
}

// The reader names the missing tag and goes on with the usual reading of one grey sample.
TEST(TiffFile, MissingPhotometricIsReadAsMinIsBlack) {
    TempDir dir;
    TinyTiff tiff;
    // Resetting the optional leaves the file with no photometric tag at all, so readAttributes
    // must fall back.
    tiff.photometric.reset();
    const auto path = dir / "nophotometric.tif";
    writeBytes(path, tiff.bytes());
    testing::internal::CaptureStdout();
    const Block dib(kvReadTiff(nullptr, path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error getting photometric\n");
    ASSERT_TRUE(dib);
    // With one 8-bit grey sample, toByte keeps each value, so the fixture's samples 0 to 123
    // arrive unchanged and index 120 is grey 0x78.
    EXPECT_EQ(pixelsOf(dib.get()), (std::vector<std::uint32_t>{0, 1, 2, 3, 40, 41, 42, 43, 80, 81,
                                                               82, 83, 120, 121, 122, 123}));
    EXPECT_EQ(tableOf(dib.get())[120], 0x787878u);
}

TEST(TiffFile, RowsMissingFromACutFileAreReadAsFarAsTheyGo) {
    TempDir dir;
    const auto path = dir / "cut.tif";
    // With all 4 rows present the file is whole and gives all 16 samples.
    writeBytes(path, cutGreyTiff(4));
    const Block whole(kvReadTiff(nullptr, path.c_str()));
    ASSERT_TRUE(whole);
    EXPECT_EQ(pixelsOf(whole.get()), (std::vector<std::uint32_t>{0, 1, 2, 3, 40, 41, 42, 43, 80, 81,
                                                                 82, 83, 120, 121, 122, 123}));

    writeBytes(path, cutGreyTiff(2));
    const Block cut(kvReadTiff(nullptr, path.c_str()));
    ASSERT_TRUE(cut);
    const std::vector<std::uint32_t> pixels = pixelsOf(cut.get());
    // The bitmap keeps the full 4×4 size from the tags even when rows are missing. Only the 8
    // pixels of the two rows present are checked.
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 40, 41, 42, 43}));
}

} // namespace
} // namespace gravon::test
