// BMP files: the file header we write, round trips, files of other writers, damaged files.
#include "imagelib/files/bmprle.h"
#include "imagelib/files/dibfile.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "platform/scriptedui.h"

#include <cstring>

namespace gravon::test {
namespace {

using korva::test::TempDir;

// Reads the four bytes at the given offset into a host integer. memcpy avoids an unaligned load.
// The result matches the file's little-endian fields only on a little-endian host.
std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(DibFile, GreyDisplayBitmapFileHeaderAndRoundTrip) {
    TempDir dir;
    // A 37 × 11 grey display bitmap; the checks below show it carries a 40-byte header and 944
    // bytes of colour table, that is 236 four-byte entries.
    const Block dib = greyDisplayDib(37, 11);
    const auto path = dir / "grey.bmp";
    // The writer returns 1 when it writes the file and 0 when it refuses, as the later tests show.
    ASSERT_EQ(kvWriteDib(nullptr, dib.get(), path.c_str()), 1);

    const std::vector<std::uint8_t> file = fileBytes(path);
    const std::vector<std::uint8_t> block = bytesOf(dib.get());
    // The file is the memory block unchanged behind a 14-byte file header, so any byte the writer
    // adds or drops shows up here first.
    ASSERT_EQ(file.size(), block.size() + 14);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The file-size field counts the 14 header bytes too: a block of n bytes gives n + 14.
    EXPECT_EQ(le32(file, 2), block.size() + 14);
    // Both reserved 16-bit words, read together as one zero.
    EXPECT_EQ(le32(file, 6), 0u);
    // Bits offset: 14 file-header bytes, 40 info-header bytes and 944 bytes of table put the rows
    // straight after the colour table.
    EXPECT_EQ(le32(file, 10), 14u + 40u + 944u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + 14));

    // Reading back must give the block byte for byte, header and table included.
    const Block read(kvReadDib(nullptr, path.c_str()));
    ASSERT_TRUE(read);
    EXPECT_EQ(bytesOf(read.get()), block);
    // ImageMagick prints width, height and the count of distinct colours; 236 equals the number of
    // table entries found above.
    EXPECT_EQ(identify(path, "%w %h %k"), "37 11 236");
    // Comparing decoded RGB shows that ImageMagick sees the same picture in our file.
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
}

TEST(DibFile, ColourBitmapIsReadByImageMagickAsWritten) {
    TempDir dir;
    // 24 bits with an empty table: rows of 21 × 3 = 63 bytes, padded to 64.
    const Block dib = makeDib(21, 9, 24, {}, patternColours(21, 9));
    const auto path = dir / "colour.bmp";
    ASSERT_EQ(kvWriteDib(nullptr, dib.get(), path.c_str()), 1);
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
    const Block read(kvReadDib(nullptr, path.c_str()));
    EXPECT_EQ(bytesOf(read.get()), bytesOf(dib.get()));
}

// Uncompressed rows are as long as the width says: a stated image size too small would leave
// rows outside the bitmap, one too large would refuse a whole file.
TEST(DibFile, UncompressedRowsAreReadWhateverImageSizeTheHeaderStates) {
    TempDir dir;
    const Block dib = makeDib(21, 9, 24, {}, patternColours(21, 9));
    const auto path = dir / "colour.bmp";
    ASSERT_EQ(kvWriteDib(nullptr, dib.get(), path.c_str()), 1);
    const std::vector<std::uint8_t> file = fileBytes(path);
    // Offset 14 + 20 is biSizeImage. The true size here is 9 rows of 64 bytes, 576, so 1 is far
    // too small and 10000 runs past the end of the file.
    for (std::uint32_t stated : {1u, 10000u}) {
        SCOPED_TRACE(stated);
        // Each case patches a fresh copy of the good file.
        std::vector<std::uint8_t> bytes = file;
        std::memcpy(bytes.data() + 14 + 20, &stated, 4);
        writeBytes(path, bytes);
        const Block read(kvReadDib(nullptr, path.c_str()));
        ASSERT_TRUE(read);
        EXPECT_EQ(bytesOf(read.get()), bytesOf(dib.get()));
    }
}

// ImageMagick's BMP3 is the 40-byte form, BMP2 the 12-byte core form, and its default carries a
// larger header whose colour table starts after all of it.
TEST(DibFile, ReadsImageMagickFilesOfEveryHeaderForm) {
    TempDir dir;
    const auto source = dir / "source.png";
    ASSERT_EQ(magick({"-size", "19x7", "plasma:fractal", "-seed", "3", source.string()}).exitCode,
              0);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bitCount;
    };
    const Case cases[] = {
        {"BMP3:palette.bmp", {"-colors", "200", "-type", "Palette", "-compress", "none"}, 8},
        {"BMP3:rle8.bmp", {"-colors", "200", "-type", "Palette"}, 8},
        {"BMP3:truecolour.bmp", {"-type", "TrueColor"}, 24},
        {"BMP2:core.bmp", {"-colors", "16", "-type", "Palette"}, 8},
        {"BMP:version5.bmp", {"-colors", "100", "-type", "Palette", "-compress", "none"}, 8},
        {"BMP:version5colour.bmp", {"-type", "TrueColor"}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{source.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string target = c.name;
        // Keeps the "BMP3:"-style prefix, colon included, in front of the full path, so
        // ImageMagick takes the header form from the prefix while the name still ends in .bmp.
        args.push_back(target.substr(0, target.find(':') + 1) +
                       (dir / target.substr(target.find(':') + 1)).string());
        ASSERT_EQ(magick(args).exitCode, 0);
        // The same file without the prefix, for our reader.
        const auto path = dir / target.substr(target.find(':') + 1);
        const Block dib(kvReadDib(nullptr, path.c_str()));
        ASSERT_TRUE(dib);
        const platform::BITMAPINFOHEADER header = headerOf(dib.get());
        // Every form, the 12-byte core header and the larger one alike, comes back as a 40-byte
        // header with BI_RGB, so run-length files are expanded on reading.
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biCompression, platform::BI_RGB);
        EXPECT_EQ(header.biWidth, 19);
        EXPECT_EQ(header.biHeight, 7);
        // A palette file may come back with fewer bits per pixel; only the true-colour cases must
        // stay at 24 or more.
        EXPECT_GE(header.biBitCount, c.bitCount <= 8 ? 1 : 24);
        // Colours are compared, not indices, so a changed bit count or table order does not
        // matter.
        EXPECT_EQ(rgbOf(dib.get()), magickRgb(path));
    }
}

TEST(DibFile, CoreHeaderIsWidenedWithFourByteColours) {
    TempDir dir;
    // 2 × 2, 8 bits: a 12-byte header, then the full table of 3-byte entries (2^8 of them, as
    // colours-used is absent), then the rows right after it (no bits offset).
    std::vector<std::uint8_t> file{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0,   12,  0, 0, 0, 2, 0, 2, 0, 1, 0, 8, 0};
    // Table entries are written blue, green, red: entry 0 is 10 20 30, entry 1 is A0 B0 C0, and
    // every other entry is black.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            file.push_back(static_cast<std::uint8_t>(i == 0   ? 0x10 * (c + 1)
                                                     : i == 1 ? 0xA0 + 0x10 * c
                                                              : 0));
    // Each 2-pixel row is padded to 4 bytes, so each row holds two indices and two zeros.
    for (std::uint8_t b : {0, 1, 0, 0, 1, 0, 0, 0}) // bottom row 0 1, top row 1 0
        file.push_back(b);
    const auto path = dir / "core.bmp";
    writeBytes(path, file);

    const Block dib(kvReadDib(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    const platform::BITMAPINFOHEADER header = headerOf(dib.get());
    EXPECT_EQ(header.biSize, 40u);
    // With colours-used absent, an 8-bit file gets the full 2^8 = 256 entries.
    EXPECT_EQ(header.biClrUsed, 256u);
    // Two rows of 4 bytes each.
    EXPECT_EQ(header.biSizeImage, 8u);
    const std::vector<std::uint32_t> table = tableOf(dib.get());
    ASSERT_EQ(table.size(), 256u);
    // The widened entry keeps the file's byte order and adds a zero fourth byte: bytes 10 20 30
    // read as 0x302010.
    EXPECT_EQ(table[0], 0x302010u);
    EXPECT_EQ(table[1], 0xC0B0A0u);
    // pixelsOf lists the top row first: 1 0, then 0 1.
    EXPECT_EQ(pixelsOf(dib.get()), (std::vector<std::uint32_t>{1, 0, 0, 1}));
}

// Bottom-up rows of a 5 × 3 picture expanded from run-length codes, as index values.
std::vector<std::uint32_t> expanded(int bitCount, const std::vector<std::uint8_t>& coded,
                                    bool& ended) {
    // Rows use the stride the bitmap itself would have for a width of 5 at this bit count.
    const std::size_t stride = platform::dibStride(5, bitCount);
    // Zero-filled, so pixels that no code reaches read as 0 in the expected rows: those skipped by
    // a delta, those after an end of line, and those after an early stop.
    std::vector<std::uint8_t> rows(stride * 3, 0);
    // The expander reports whether it met an end-of-bitmap code; the cases expect false where the
    // data stops first.
    ended = expandBmpRle(coded, bitCount, 5, 3, stride, rows.data());
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * stride;
            // At 4 bits each byte holds two pixels, with the even x in the high nibble: x = 3 is
            // the low nibble of byte 1.
            pixels.push_back(bitCount == 8 ? row[x] : x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
        }
    return pixels;
}

TEST(DibFile, RunLengthCodesExpandWithinThePicture) {
    // In the codes, a count n > 0 repeats the next byte n times. 0 0 ends the line, 0 1 ends the
    // bitmap, and 0 2 moves right and up by the next two bytes. 0 n with n ≥ 3 starts n literal
    // pixels, padded to an even byte count.
    struct Case {
        const char* name;
        int bitCount;
        std::vector<std::uint8_t> coded;
        std::vector<std::uint32_t> rows; // bottom row first
        bool ended;
    };
    // For example, "3, 7, 2, 9" gives 7 7 7 9 9 on the bottom row. In the delta case one 3 goes at
    // x 0, then a move 2 right and 1 up puts the 4 at x 3 of the middle row, index 8. Four-bit
    // runs alternate the two nibbles of their byte. The literal after a run that fills the bottom
    // row lands at the start of the next row.
    const Case cases[] = {
        {"runs, end of line, end of bitmap",
         8,
         {3, 7, 2, 9, 0, 0, 5, 1, 0, 1},
         {7, 7, 7, 9, 9, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
         true},
        {"literal padded to a word",
         8,
         {0, 3, 4, 5, 6, 0, 2, 8, 0, 1},
         {4, 5, 6, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         true},
        {"delta right and up",
         8,
         {1, 3, 0, 2, 2, 1, 1, 4, 0, 1},
         {3, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0},
         true},
        {"run past the right edge is cut",
         8,
         {200, 6, 0, 0, 1, 2, 0, 1},
         {6, 6, 6, 6, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         true},
        {"rows past the top end it",
         8,
         {0, 0, 0, 0, 0, 0, 0, 0, 5, 5},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         true},
        {"data ends without end of bitmap",
         8,
         {2, 1, 0, 3, 4},
         {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         false},
        {"delta cut short", 8, {0, 2, 1}, std::vector<std::uint32_t>(15, 0), false},
        {"four-bit runs alternate nibbles",
         4,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         {1, 2, 1, 2, 1, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with the opposite of the expected flag, so the check below proves that expanded
        // wrote it.
        bool ended = !c.ended;
        EXPECT_EQ(expanded(c.bitCount, c.coded, ended), c.rows);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST(DibFile, TopDownFileBecomesBottomUpBitmap) {
    TempDir dir;
    // 3 × 2 at 24 bits: each row is 9 bytes padded to 12, and there is no colour table, so the
    // rows begin at byte 54.
    const Block dib =
        makeDib(3, 2, 24, {}, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112});
    const auto path = dir / "topdown.bmp";
    ASSERT_EQ(kvWriteDib(nullptr, dib.get(), path.c_str()), 1);
    std::vector<std::uint8_t> file = fileBytes(path);
    const std::int32_t negative = -2;
    // Offset 14 + 8 is biHeight; a negative height marks the rows as stored top row first.
    std::memcpy(file.data() + 14 + 8, &negative, 4);
    // Swaps the two 12-byte rows so the order in the file matches the negative height.
    std::vector<std::uint8_t> rows(file.begin() + 54, file.end());
    std::copy(rows.begin() + 12, rows.end(), file.begin() + 54);
    std::copy(rows.begin(), rows.begin() + 12, file.begin() + 54 + 12);
    writeBytes(path, file);
    const Block read(kvReadDib(nullptr, path.c_str()));
    ASSERT_TRUE(read);
    // The read bitmap gets a positive height, with its rows turned back to bottom-up order.
    EXPECT_EQ(headerOf(read.get()).biHeight, 2);
    EXPECT_EQ(pixelsOf(read.get()), pixelsOf(dib.get()));
}

TEST(DibFile, DamagedFilesGiveNull) {
    TempDir dir;
    const Block dib = greyDisplayDib(16, 8);
    const auto good = dir / "good.bmp";
    ASSERT_EQ(kvWriteDib(nullptr, dib.get(), good.c_str()), 1);
    const std::vector<std::uint8_t> file = fileBytes(good);
    // Returns a copy of the good file with one or two 32-bit values written at byte offsets; a
    // second offset of 0 means no second patch.
    auto patched = [&](std::size_t at, std::uint32_t value, std::size_t at2 = 0,
                       std::uint32_t value2 = 0) {
        std::vector<std::uint8_t> bytes = file;
        std::memcpy(bytes.data() + at, &value, 4);
        if (at2)
            std::memcpy(bytes.data() + at2, &value2, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Offsets are into the info header after the 14-byte file header: +4 width, +12 planes and bit
    // count together, +16 compression, +20 image size, +32 colours used. 0x00070001 sets one plane
    // and a bit count of 7, and compression 1 is BI_RLE8.
    const Case cases[] = {
        {"empty", {}},
        {"file header only", {file.begin(), file.begin() + 14}},
        {"cut in the info header", {file.begin(), file.begin() + 30}},
        {"cut in the colour table", {file.begin(), file.begin() + 54 + 500}},
        {"cut in the pixel rows", {file.begin(), file.end() - 1}},
        {"not BM", patched(0, 0x4D41)},
        {"compressed, image size larger than the file", patched(14 + 20, 0x7FFFFFF0, 14 + 16, 1)},
        {"bits offset past the end", patched(10, 0x00FFFFFF)},
        {"colours used beyond any table", patched(14 + 32, 0xFFFF)},
        {"huge width", patched(14 + 4, 0x7FFFFFFF)},
        {"zero width", patched(14 + 4, 0)},
        {"header size between core and info", patched(14, 20)},
        {"bit count 7", patched(14 + 12, 0x00070001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "damaged.bmp";
        writeBytes(path, c.bytes);
        // A raw pointer rather than a Block, so it is freed explicitly after the check.
        void* read = kvReadDib(nullptr, path.c_str());
        EXPECT_EQ(read, nullptr);
        // Frees a result that is not null, so a case that reads anyway does not leak it.
        platform::globalFree(read);
    }
}

TEST(DibFile, OpenFailureIsReportedOnTheStreamAndInABox) {
    // While ui lives, the boxes raised are gathered in ui.messages for the checks below.
    platform::ScriptedUi ui;
    testing::internal::CaptureStdout();
    EXPECT_EQ(kvReadDib(nullptr, "/nonexistent/picture.bmp"), nullptr);
    // A failure to open is reported twice: as a line on standard output and as a warning box.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kvReadDib: Error opening file: /nonexistent/picture.bmp\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error opening file /nonexistent/picture.bmp");
    EXPECT_EQ(ui.messages[0].icon, platform::Icon::Warning);
}

TEST(DibFile, WriteRefusesNullCompressedAndUnwritableBitmaps) {
    platform::ScriptedUi ui;
    testing::internal::CaptureStdout();
    // A null bitmap is refused with 0 and a line on standard output.
    EXPECT_EQ(kvWriteDib(nullptr, nullptr, "/tmp/never.bmp"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kvWriteDib: hDib is NULL\n");
    const Block dib = greyDisplayDib(4, 4);
    // An unwritable path also gives 0, but unlike the reader it raises no box.
    EXPECT_EQ(kvWriteDib(nullptr, dib.get(), "/nonexistent/dir/x.bmp"), 0);
    EXPECT_TRUE(ui.messages.empty());

    // A display bitmap passed through the compressor holds a motion-JPEG frame, which no BMP
    // reader shows: it is refused with a line, and no file is made.
    TempDir dir;
    const Block compressed = greyDisplayDib(4, 4);
    {
        // The lock lasts only inside the braces, so it is released before kvWriteDib runs.
        platform::LockedBlock block(compressed.get());
        reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes())->biCompression =
            0x47504A4D; // "MJPG"
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(kvWriteDib(nullptr, compressed.get(), (dir / "mjpg.bmp").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kvWriteDib: hDib is not an uncompressed bitmap\n");
    // The refusal comes before any file is made, so nothing is left on disk.
    EXPECT_FALSE(std::filesystem::exists(dir / "mjpg.bmp"));
}

} // namespace
} // namespace gravon::test
