// GIF files: round trips through our writer and reader and through ImageMagick, colour tables
// global and local (ours and ImageMagick's), extensions, interlacing and damaged LZW data.
#include "imagelib/files/giffile.h"
#include "imagelib/files/giflzw.h"
#include "imagelib/files/tests/picturefixtures.h"

#include <random>

namespace gravon::test {
namespace {

using korva::test::TempDir;

// A GIF file put together field by field.
struct GifBuilder {
    // The file as built so far. Each method appends, so calls go in file order: screen, then
    // extensions, image and data, then trailer.
    std::vector<std::uint8_t> bytes;

    // Appends a 16-bit value low byte first, as GIF stores its numbers.
    void put16(unsigned v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Each 0xRRGGBB colour goes out as three bytes red, green, blue, so 0xFF0000 becomes FF 00 00.
    void putTable(const std::vector<std::uint32_t>& colours) {
        for (std::uint32_t c : colours)
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                          static_cast<std::uint8_t>(c)});
    }
    // Writes the signature, screen size and flags, then the global table. With no table the flags
    // byte is flagsWithout, so a test can set size bits without the table bit.
    void screen(int width, int height, const std::vector<std::uint32_t>& global,
                unsigned flagsWithout = 0) {
        bytes.insert(bytes.end(), {'G', 'I', 'F', '8', '9', 'a'});
        put16(static_cast<unsigned>(width));
        put16(static_cast<unsigned>(height));
        bytes.push_back(static_cast<std::uint8_t>(
            global.empty() ? flagsWithout : 0x80 | sizeField(global.size())));
        // Background colour index and pixel aspect ratio, both 0.
        bytes.insert(bytes.end(), {0, 0});
        putTable(global);
    }
    // Writes a comment extension with the text as one sub-block, so the text must fit in 255
    // bytes; a zero byte follows.
    void comment(const std::string& text) {
        bytes.insert(bytes.end(), {'!', 0xFE, static_cast<std::uint8_t>(text.size())});
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // An image descriptor at the screen's top-left corner; extraFlags is ORed into the flags byte
    // beside the local-table bit and its size.
    void image(int width, int height, const std::vector<std::uint32_t>& local,
               unsigned extraFlags = 0) {
        bytes.push_back(',');
        put16(0);
        put16(0);
        put16(static_cast<unsigned>(width));
        put16(static_cast<unsigned>(height));
        bytes.push_back(static_cast<std::uint8_t>(
            (local.empty() ? 0 : 0x80 | sizeField(local.size())) | extraFlags));
        putTable(local);
    }
    // Writes the minimum code size byte, then lets encodeGifLzw append the coded data.
    void data(int codeSize, const std::vector<std::uint8_t>& pixels) {
        bytes.push_back(static_cast<std::uint8_t>(codeSize));
        encodeGifLzw(codeSize, pixels, bytes);
    }
    void trailer() { bytes.push_back(';'); }

    // Finds the smallest n with 2 << n at least entries, since size field n means 2^(n+1) entries:
    // 4 entries give 1, 8 give 2, 256 give 7.
    static unsigned sizeField(std::size_t entries) {
        unsigned field = 0;
        while ((2u << field) < entries)
            ++field;
        return field;
    }
};

// Where each image of a GIF file begins (its ',' descriptor) and ends (after the zero-length
// sub-block of its data), walking past the colour tables and the extensions.
struct GifImageSpan {
    // Byte offsets of the ',' descriptor and of the byte just past the data's terminating
    // zero-length sub-block.
    std::size_t begin, end;
    // The descriptor's packed flags: 0x80 marks a local table, and the low three bits give its
    // size.
    std::uint8_t flags;
};

std::vector<GifImageSpan> imagesOf(const std::vector<std::uint8_t>& gif) {
    // A table flagged in flags takes 3 × 2^(n+1) bytes for size field n, for example 768 for n =
    // 7.
    const auto tableBytes = [](std::uint8_t flags) {
        return flags & 0x80 ? std::size_t{3} * (2u << (flags & 7)) : 0;
    };
    // Steps over length-prefixed sub-blocks and returns the offset just past the zero length that
    // ends them. On data cut short the result can lie past the end, which stops the walk.
    const auto skipSubBlocks = [&](std::size_t at) {
        while (at < gif.size() && gif[at] != 0)
            at += gif[at] + 1u;
        return at + 1;
    };
    std::vector<GifImageSpan> images;
    // Too short for the 6-byte signature and the 7-byte screen descriptor, so there are no images.
    if (gif.size() < 13)
        return images;
    // Byte 10 is the screen's flags, which size the global table that follows the 13 header bytes.
    std::size_t at = 13 + tableBytes(gif[10]);
    while (at < gif.size()) {
        if (gif[at] == '!') {
            // Skips the '!' and the label byte, then the extension's sub-blocks.
            at = skipSubBlocks(at + 2);
        } else if (gif[at] == ',' && at + 10 < gif.size()) {
            const std::uint8_t flags = gif[at + 9];
            // A descriptor is 10 bytes; after it come the local table and one code-size byte, then
            // the data sub-blocks.
            const std::size_t end = skipSubBlocks(at + 10 + tableBytes(flags) + 1);
            images.push_back({at, end, flags});
            at = end;
        } else {
            // The trailer ';', or any other byte, ends the walk.
            break;
        }
    }
    return images;
}

// Spreads entries values evenly from 0 to 255, equal in red, green and blue: 4 entries give 0, 85,
// 170, 255. It needs at least two entries.
std::vector<std::uint32_t> greyRamp(int entries) {
    std::vector<std::uint32_t> table;
    for (int i = 0; i < entries; ++i) {
        const unsigned g = static_cast<unsigned>(i * 255 / (entries - 1));
        table.push_back(g << 16 | g << 8 | g);
    }
    return table;
}

TEST(GifFile, OneColourFourByTwoBitmapRoundTrips) {
    TempDir dir;
    std::vector<std::uint32_t> table = displayGreys();
    const Block dib = makeDib(4, 2, 8, table, std::vector<std::uint32_t>(8, 17));
    const auto path = dir / "flat.gif";
    ASSERT_EQ(kvWriteGif(nullptr, dib.get(), path.c_str()), 1);
    const std::vector<std::uint8_t> file = fileBytes(path);
    // 13 header bytes plus a global table of 256 three-byte entries.
    ASSERT_GE(file.size(), 13u + 768u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    // Global table present, a colour resolution of 8 bits and a size field of 7, that is 256
    // entries.
    EXPECT_EQ(file[10], 0xE7);
    EXPECT_EQ(file.back(), ';');

    const Block read(kvReadGif(nullptr, path.c_str()));
    ASSERT_TRUE(read);
    EXPECT_EQ(pixelsOf(read.get()), pixelsOf(dib.get()));
    // The read table has 256 entries, and the ones past the bitmap's own table are zero.
    table.resize(256, 0);
    EXPECT_EQ(tableOf(read.get()), table);
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
    // Eight pixels of one value give one distinct colour.
    EXPECT_EQ(identify(path, "%w %h %k"), "4 2 1");
}

// Noise fills the code table many times over, so clear codes and every code width occur.
TEST(GifFile, LargeNoisyBitmapRoundTripsThroughImageMagick) {
    TempDir dir;
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(301 * 203);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 3 == 0 ? 5 : random() % 256;
    const Block dib = makeDib(301, 203, 8, greyRamp(256), pixels);
    const auto path = dir / "noise.gif";
    ASSERT_EQ(kvWriteGif(nullptr, dib.get(), path.c_str()), 1);
    // The expected count is the number of distinct colours the bitmap actually uses.
    EXPECT_EQ(identify(path, "%w %h %k"), "301 203 " + std::to_string(colourCount(dib.get())));
    EXPECT_EQ(magickRgb(path), rgbOf(dib.get()));
    const Block read(kvReadGif(nullptr, path.c_str()));
    // Our own reader must return the same index values, not only the same colours.
    EXPECT_EQ(pixelsOf(read.get()), pixels);

    const auto magickCopy = dir / "magick.gif";
    // ImageMagick rewrites the file with its own encoder. Only colours are compared, so its copy
    // may number the palette differently.
    ASSERT_EQ(magick({path.string(), magickCopy.string()}).exitCode, 0);
    const Block fromMagick(kvReadGif(nullptr, magickCopy.c_str()));
    EXPECT_EQ(rgbOf(fromMagick.get()), rgbOf(dib.get()));
}

TEST(GifFile, WriterTakesOnlyEightBitBitmaps) {
    TempDir dir;
    const Block colour = makeDib(4, 4, 24, {}, patternColours(4, 4));
    // A 24-bit bitmap is refused before any file is made.
    EXPECT_EQ(kvWriteGif(nullptr, colour.get(), (dir / "c.gif").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.gif"));
    const Block grey = greyDisplayDib(4, 4);
    // An 8-bit bitmap with an unwritable path also gives 0.
    EXPECT_EQ(kvWriteGif(nullptr, grey.get(), "/nonexistent/g.gif"), 0);
    EXPECT_EQ(kvWriteGif(nullptr, nullptr, (dir / "n.gif").c_str()), 0);
}

TEST(GifFile, LocalTableReplacesTheGlobalOneAndExtensionsAreSkipped) {
    TempDir dir;
    const std::vector<std::uint8_t> pixels{0, 1, 2, 3, 200, 255};
    GifBuilder gif;
    // A 4-entry global table cannot hold index 200 or 255, so only the 256-entry local table can
    // give the expected colours.
    gif.screen(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    // Two comments stand between the screen and the image, and the reader must step over both, the
    // empty one included.
    gif.comment("skipped");
    gif.comment("");
    gif.image(3, 2, greyRamp(256));
    gif.data(8, pixels);
    gif.trailer();
    const auto path = dir / "local.gif";
    writeBytes(path, gif.bytes);

    const Block dib(kvReadGif(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    EXPECT_EQ(pixelsOf(dib.get()), (std::vector<std::uint32_t>{0, 1, 2, 3, 200, 255}));
    EXPECT_EQ(tableOf(dib.get()), greyRamp(256));
    EXPECT_EQ(rgbOf(dib.get()), magickRgb(path));
}

// ImageMagick gives a frame a local table only when its colours differ from the first frame's,
// which become the global table. Without its first image, the file of two differently coloured
// frames starts with ImageMagick's own local-table image, extensions and all.
TEST(GifFile, LocalTableOfImageMagickReplacesTheGlobalOne) {
    TempDir dir;
    const auto gradient = dir / "gradient.png";
    ASSERT_EQ(magick({"-size", "7x5", "gradient:blue-yellow", "-colors", "12", gradient.string()})
                  .exitCode,
              0);
    const auto twoFrames = dir / "two.gif";
    // The red frame comes first, so its colours become the global table and the gradient frame
    // gets a local one.
    ASSERT_EQ(magick({"-size", "7x5", "xc:red", gradient.string(), twoFrames.string()}).exitCode,
              0);
    const std::vector<std::uint8_t> bytes = fileBytes(twoFrames);
    const std::vector<GifImageSpan> images = imagesOf(bytes);
    ASSERT_EQ(images.size(), 2u);
    // The first image has no local table; the second has one.
    ASSERT_EQ(images[0].flags & 0x80, 0);
    ASSERT_NE(images[1].flags & 0x80, 0);
    ASSERT_EQ(bytes[10] & 7, 0) << "a global table of two entries";

    // Keeps the bytes before the first image: the header, the global table and any extensions
    // ahead of it.
    std::vector<std::uint8_t> secondFirst(bytes.begin(),
                                          bytes.begin() + static_cast<long>(images[0].begin));
    // Then keeps everything after the first image's data, so the second image, with its own
    // extensions, follows directly.
    secondFirst.insert(secondFirst.end(), bytes.begin() + static_cast<long>(images[0].end),
                       bytes.end());
    const auto path = dir / "local.gif";
    writeBytes(path, secondFirst);
    const Block dib(kvReadGif(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    // The colours-used count equals the local table's entries, 2 << size field, not the global
    // table's two.
    EXPECT_EQ(headerOf(dib.get()).biClrUsed, 2u << (images[1].flags & 7));
    const auto second = dir / "second.png";
    // ImageMagick's own rendering of the second frame is the reference.
    ASSERT_EQ(magick({twoFrames.string() + "[1]", second.string()}).exitCode, 0);
    EXPECT_EQ(rgbOf(dib.get()), magickRgb(second));
    EXPECT_EQ(rgbOf(dib.get()), magickRgb(path));
}

TEST(GifFile, DataEndingEarlyLeavesTheRestAt255) {
    TempDir dir;
    std::vector<std::uint8_t> pixels(40 * 40);
    std::mt19937 random(3);
    for (std::uint8_t& p : pixels)
        p = static_cast<std::uint8_t>(random() % 8);
    GifBuilder gif;
    // 3-bit pixels over a global table of 8 greys.
    gif.screen(40, 40, greyRamp(8));
    gif.image(40, 40, {});
    gif.data(3, pixels);
    const auto path = dir / "cut.gif";
    // Cut in the middle of the data: half the file, no end code, no trailer.
    writeBytes(path,
               {gif.bytes.begin(), gif.bytes.begin() + static_cast<long>(gif.bytes.size() / 2)});
    const Block dib(kvReadGif(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    const std::vector<std::uint32_t> read = pixelsOf(dib.get());
    EXPECT_EQ(read[0], pixels[0]);
    EXPECT_EQ(read[100], pixels[100]);
    // Pixels the decoder never reached keep the value 255.
    EXPECT_EQ(read.back(), 255u);
    // The table has the 8 global entries, not 256.
    EXPECT_EQ(tableOf(dib.get()).size(), 8u);
}

TEST(GifFile, DamagedCodeStreamsStopDecodingSafely) {
    TempDir dir;
    struct Case {
        const char* name;
        int codeSize;
        std::vector<std::uint8_t> data; // one sub-block
        std::vector<std::uint32_t> expected;
    };
    // Code size 2: codes of 3 bits, clear 4, end 5, first free code 6.
    const Case cases[] = {
        // clear, 0, then 7: past the table.
        {"code past the table", 2, {0xC4, 0x01}, {0, 255, 255, 255}},
        // clear, clear, 1, 6 (not yet in the table: 1 then its own first byte), end.
        {"leading clears and the new-string case", 2, {0x64, 0x5C}, {1, 1, 1, 255}},
        // clear then end straight away.
        {"end at once", 2, {0x2C}, {255, 255, 255, 255}},
        // code size 1 is read on as it is: clear 2 and 0, 1 in 2 bits, then 4 (0 1) in 3 bits.
        {"code size below 2", 1, {0x12, 0x01}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifBuilder gif;
        gif.screen(2, 2, greyRamp(4));
        gif.image(2, 2, {});
        // Built by hand so the data holds exactly the given bytes: code size, one length byte, the
        // data, then the zero-length terminator.
        gif.bytes.push_back(static_cast<std::uint8_t>(c.codeSize));
        gif.bytes.push_back(static_cast<std::uint8_t>(c.data.size()));
        gif.bytes.insert(gif.bytes.end(), c.data.begin(), c.data.end());
        gif.bytes.push_back(0);
        gif.trailer();
        const auto path = dir / "damaged.gif";
        writeBytes(path, gif.bytes);
        const Block dib(kvReadGif(nullptr, path.c_str()));
        ASSERT_TRUE(dib);
        // Pixels after decoding stops read 255, as in the cut file above.
        EXPECT_EQ(pixelsOf(dib.get()), c.expected);
    }
}

TEST(GifFile, StructuralFaultsGiveNullOrReadOn) {
    TempDir dir;
    const auto path = dir / "fault.gif";
    GifBuilder noTable;
    // Flags 0x02 give a size field of 2 without the table bit, so there is no global table.
    noTable.screen(2, 1, {}, 0x02);
    noTable.image(2, 1, {});
    noTable.data(2, {1, 2});
    writeBytes(path, noTable.bytes);
    const Block black(kvReadGif(nullptr, path.c_str()));
    ASSERT_TRUE(black);
    // With no table at all, the reader gives 2 << 2 = 8 black entries sized from the flags, and
    // still decodes the pixels.
    EXPECT_EQ(tableOf(black.get()), std::vector<std::uint32_t>(8, 0));
    EXPECT_EQ(pixelsOf(black.get()), (std::vector<std::uint32_t>{1, 2}));

    GifBuilder tooWide;
    tooWide.screen(2, 1, greyRamp(4));
    tooWide.image(2, 1, {});
    // A code size of 12, one one-byte sub-block, the terminator, then the trailer.
    tooWide.bytes.insert(tooWide.bytes.end(), {12, 1, 0, 0, ';'});
    GifBuilder trailerFirst;
    trailerFirst.screen(2, 1, greyRamp(4));
    // The trailer comes straight after the screen, so there is no image.
    trailerFirst.trailer();
    GifBuilder zeroSize;
    zeroSize.screen(2, 1, greyRamp(4));
    // An image of width 0.
    zeroSize.image(0, 5, {});
    zeroSize.data(2, {});
    // Each of these, a bare "GIF" and an empty file all give null.
    for (const auto& bytes :
         {tooWide.bytes, trailerFirst.bytes, zeroSize.bytes,
          std::vector<std::uint8_t>{'G', 'I', 'F'}, std::vector<std::uint8_t>{}}) {
        writeBytes(path, bytes);
        void* dib = kvReadGif(nullptr, path.c_str());
        EXPECT_EQ(dib, nullptr);
        // Frees a result that is not null, so a case that reads anyway leaks nothing.
        platform::globalFree(dib);
    }
    // A missing file gives null too.
    EXPECT_EQ(kvReadGif(nullptr, "/nonexistent.gif"), nullptr);
}

// Interlaced rows arrive in four passes; the reader puts each where it belongs.
TEST(GifFile, InterlacedImageOfImageMagickReadsInPictureOrder) {
    TempDir dir;
    const auto source = dir / "source.png";
    ASSERT_EQ(magick({"-size", "17x21", "gradient:black-white", "-colors", "64", source.string()})
                  .exitCode,
              0);
    const auto path = dir / "interlaced.gif";
    // "-interlace GIF" makes ImageMagick store the rows in the four-pass order.
    ASSERT_EQ(magick({source.string(), "-interlace", "GIF", path.string()}).exitCode, 0);
    // Confirms the file really is interlaced, so the test cannot pass on a plain file.
    ASSERT_EQ(identify(path, "%[interlace]"), "GIF");
    const Block dib(kvReadGif(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    EXPECT_EQ(rgbOf(dib.get()), magickRgb(path));
}

} // namespace
} // namespace gravon::test
