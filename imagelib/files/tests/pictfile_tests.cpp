// PICT files: the preamble and opcodes byte by byte, PackBits rows and their lengths, and
// ImageMagick reading what we write.
#include "imagelib/files/packbits.h"
#include "imagelib/files/pictfile.h"
#include "imagelib/files/tests/picturefixtures.h"

namespace gravon::test {
namespace {

using korva::test::TempDir;
using Bytes = std::vector<std::uint8_t>;

unsigned be16(const Bytes& bytes, std::size_t at) {
    return unsigned{bytes[at]} << 8 | bytes[at + 1];
}

Bytes packed(const Bytes& row) {
    Bytes out;
    packBitsRow(row, out);
    return out;
}

TEST(PackBits, RowsCodeAsRunsAndLiterals) {
    struct Case {
        const char* name;
        Bytes row;
        Bytes coded;
    };
    const Bytes literal128 = [] {
        Bytes b;
        for (int i = 0; i < 130; ++i)
            b.push_back(static_cast<std::uint8_t>(i));
        return b;
    }();
    Bytes coded128{127};
    coded128.insert(coded128.end(), literal128.begin(), literal128.begin() + 128);
    coded128.insert(coded128.end(), {1, 128, 129});
    Bytes run130(130, 9);
    const Case cases[] = {
        {"five equal bytes", {7, 7, 7, 7, 7}, {0xFC, 7}},
        {"three different bytes", {1, 2, 3}, {0x02, 1, 2, 3}},
        {"one byte", {4}, {0x00, 4}},
        {"two equal bytes stay literal", {4, 4}, {0x01, 4, 4}},
        {"run in the middle", {1, 2, 2, 2, 3}, {0x00, 1, 0xFE, 2, 0x00, 3}},
        {"pair before a run", {5, 5, 6, 6, 6}, {0x01, 5, 5, 0xFE, 6}},
        {"run then two left", {3, 3, 3, 3, 8, 8}, {0xFD, 3, 0x01, 8, 8}},
        {"run of 130", run130, {0x81, 9, 0x01, 9, 9}},
        {"literal of 130", literal128, coded128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(packed(c.row), c.coded);
    }
}

// Where the pixel rows start: preamble, header opcodes, pixel map and a table of `colours`.
std::size_t rowsOffset(unsigned colours) {
    return 512 + 10 + 4 + 26 + 2 + 12 + 2 + 46 + 8 + 8 * colours + 18;
}

TEST(PictFile, PreambleAndOpcodesAreWrittenAsLaidDown) {
    TempDir dir;
    const Block dib = greyDisplayDib(300, 2);
    const auto path = dir / "grey.pict";
    ASSERT_EQ(kvWritePict(nullptr, dib.get(), path.c_str()), 1);
    const Bytes file = fileBytes(path);
    ASSERT_GT(file.size(), rowsOffset(236));

    // Zero but for the signature and these bytes; 8-11 are the height 2 and width 300.
    const std::vector<std::pair<std::size_t, std::uint8_t>> setBytes{
        {9, 0x02},   {10, 0x01},  {11, 0x2C},  {13, 0x4E},  {14, 0x04},  {17, 0x14},
        {115, 0x1E}, {117, 0x08}, {118, 0xFF}, {119, 0xFF}, {126, 0xFF}, {127, 0xFF},
        {134, 0xFF}, {135, 0xFF}, {136, 0xFF}, {137, 0xFF}, {138, 0xFF}, {139, 0xFF},
        {144, 0xFF}, {145, 0xFF}, {146, 0xFF}, {147, 0xFF}, {148, 0xFF}, {149, 0xFF},
        {152, 0xFF}, {153, 0xFF}, {159, 0xFF}, {170, 0x6D}, {171, 0x6D}, {173, 0x07}};
    Bytes preamble(512, 0);
    const std::string signature = "IPICIMAG";
    std::copy(signature.begin(), signature.end(), preamble.begin());
    for (const auto& [at, value] : setBytes)
        preamble[at] = value;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 512), preamble);

    const Bytes header{0x4F, 0x6E, 0,    0,    0,    0,    0,    2,    0x01, 0x2C, // size, frame
                       0x00, 0x11, 0x02, 0xFF,                                     // version
                       0x0C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,
                       0,    0,    0,    0,    0,    2,    0,    0,    0x01, 0x2C,
                       0,    0,    0,    0,    0,    0, // header opcode
                       0x00, 0x1E,                      // default highlight
                       0x00, 0x01, 0,    10,   0x8A, 0xD0, 0x8A, 0xD0, 0x75, 0x30,
                       0x75, 0x30, // clip
                       0x00, 0x98, 0x81, 0x2C, 0,    0,    0,    0,    0,    2,
                       0x01, 0x2C, // pixmap, bounds
                       0,    0,    0,    0,    0,    0,    0,    0,    0x00, 0x48,
                       0,    0,    0x00, 0x48, 0,    0,    0,    0,    0,    8,
                       0,    1,    0,    8,    0,    0,    0,    0,    0,    0,
                       0x1F, 0x10, 0,    0,    0,    0,    0,    0,    0x04, 0xA0,
                       0x80, 0x00, 0,    235}; // colour table head
    EXPECT_EQ(Bytes(file.begin() + 512, file.begin() + 512 + static_cast<long>(header.size())),
              header);
    const std::size_t table = 512 + header.size();
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(table) + 8 * 235,
                    file.begin() + static_cast<long>(table) + 8 * 236),
              (Bytes{0x80, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}));
    const std::size_t rects = table + 8 * 236;
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(rects),
                    file.begin() + static_cast<long>(rects) + 18),
              (Bytes{0, 0, 0, 0, 0, 2, 0x01, 0x2C, 0, 0, 0, 0, 0, 2, 0x01, 0x2C, 0, 0}));
    EXPECT_EQ(rects + 18, rowsOffset(236));
    EXPECT_EQ(be16(file, file.size() - 2), 0x00FFu);
}

// Row lengths take one byte up to 250 pixels, two beyond; an odd total gets one zero byte.
TEST(PictFile, RowLengthsAndPaddingFollowTheWidth) {
    TempDir dir;
    struct Case {
        int width;
        int height;
        std::size_t lengthBytes;
        bool padded;
    };
    // Rows of one value pack to runs: ceil(width / 128) packets of 2 bytes each.
    for (const Case c : {Case{250, 1, 1, true}, Case{251, 1, 2, false}, Case{251, 3, 2, false},
                         Case{250, 2, 1, false}, Case{9, 1, 1, true}}) {
        SCOPED_TRACE(c.width * 10 + c.height);
        const Block dib =
            makeDib(c.width, c.height, 8, displayGreys(),
                    std::vector<std::uint32_t>(static_cast<std::size_t>(c.width * c.height), 77));
        const auto path = dir / "rows.pict";
        ASSERT_EQ(kvWritePict(nullptr, dib.get(), path.c_str()), 1);
        const Bytes file = fileBytes(path);
        const Bytes row = packed(Bytes(static_cast<std::size_t>(c.width), 77));
        std::size_t at = rowsOffset(236);
        for (int y = 0; y < c.height; ++y) {
            const unsigned length = c.lengthBytes == 1 ? file[at] : be16(file, at);
            EXPECT_EQ(length, row.size());
            at += c.lengthBytes;
            EXPECT_EQ(Bytes(file.begin() + static_cast<long>(at),
                            file.begin() + static_cast<long>(at + row.size())),
                      row);
            at += row.size();
        }
        if (c.padded)
            EXPECT_EQ(file[at++], 0);
        EXPECT_EQ(at + 2, file.size());
    }
}

// ImageMagick refuses rectangles with negative corners, so it reads our files with the wide
// open clip region (-30000 to 30000) narrowed to the picture frame; every other byte is ours.
void narrowClipRegion(const std::filesystem::path& path, int width, int height) {
    Bytes file = fileBytes(path);
    const std::size_t clipRect = 512 + 10 + 4 + 26 + 2 + 4;
    ASSERT_EQ(be16(file, clipRect - 4), 0x0001u);
    const Bytes frame{0,
                      0,
                      0,
                      0,
                      static_cast<std::uint8_t>(height >> 8),
                      static_cast<std::uint8_t>(height),
                      static_cast<std::uint8_t>(width >> 8),
                      static_cast<std::uint8_t>(width)};
    std::copy(frame.begin(), frame.end(), file.begin() + static_cast<long>(clipRect));
    writeBytes(path, file);
}

// ImageMagick also takes two-byte row lengths from 201 bytes per row on, not from 251, so the
// widths between are left out here. Its 8-bit colours are the high bytes rounded down from
// 16 bits, one below ours at most.
TEST(PictFile, ImageMagickReadsThePixelsWeWrote) {
    TempDir dir;
    for (const int width : {1, 5, 7, 8, 40, 200, 251, 300}) {
        SCOPED_TRACE(width);
        const Block dib = greyDisplayDib(width, 13);
        const auto path = dir / "picture.pict";
        ASSERT_EQ(kvWritePict(nullptr, dib.get(), path.c_str()), 1);
        narrowClipRegion(path, width, 13);
        EXPECT_EQ(identify(path, "%m %w %h"), "PICT " + std::to_string(width) + " 13");
        EXPECT_LE(largestDifference(magickRgb(path), rgbOf(dib.get())), 1);
    }
}

// Rows narrower than 8 bytes are read unpacked by PICT readers, so they are written so.
TEST(PictFile, RowsNarrowerThanEightPixelsAreStoredUnpacked) {
    TempDir dir;
    const Block dib =
        makeDib(5, 3, 8, displayGreys(), {1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 9, 9, 9, 9, 9});
    const auto path = dir / "narrow.pict";
    ASSERT_EQ(kvWritePict(nullptr, dib.get(), path.c_str()), 1);
    const Bytes file = fileBytes(path);
    const auto rows = file.begin() + static_cast<long>(rowsOffset(236));
    EXPECT_EQ(Bytes(rows, file.end()),
              (Bytes{1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 9, 9, 9, 9, 9, 0, 0x00, 0xFF}));
}

// Refused bitmaps leave no file behind; rows wider than 32767 do not fit the row-bytes field.
TEST(PictFile, WriterTakesOnlyEightBitBitmaps) {
    TempDir dir;
    const Block colour = makeDib(4, 4, 24, {}, patternColours(4, 4));
    EXPECT_EQ(kvWritePict(nullptr, colour.get(), (dir / "c.pict").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.pict"));
    const Block wide = makeDib(32768, 1, 8, displayGreys(), std::vector<std::uint32_t>(32768, 7));
    EXPECT_EQ(kvWritePict(nullptr, wide.get(), (dir / "w.pict").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "w.pict"));
    const Block grey = greyDisplayDib(4, 4);
    EXPECT_EQ(kvWritePict(nullptr, grey.get(), "/nonexistent/g.pict"), 0);
    EXPECT_EQ(kvWritePict(nullptr, nullptr, (dir / "n.pict").c_str()), 0);
}

} // namespace
} // namespace gravon::test
