// JPEG files: the quality in use, the components we write, files of other writers, failures.
#include "imagelib/files/jpegfile.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "platform/scriptedui.h"

namespace gravon::test {
namespace {

using korva::test::TempDir;

// ImageMagick's estimate of the quality a JPEG file was written with.
int writtenQuality(const std::filesystem::path& path) {
    // identify's %Q gives the estimated quality as text; stoi throws if the output is not a
    // number, which fails the test.
    return std::stoi(identify(path, "%Q"));
}

// Restores the process-wide quality after a test changed it.
struct QualityGuard {
    // Captured when the guard is made, so the guard must be made before the first
    // kvSetJpegQuality.
    int saved = kvGetJpegQuality();
    ~QualityGuard() { kvSetJpegQuality(saved); }
};

TEST(JpegFile, QualityIs75UntilSetAndIsAppliedClamped) {
    // Checked before any set in this test; the guard below puts back the value for later tests.
    EXPECT_EQ(kvGetJpegQuality(), 75);
    TempDir dir;
    const Block dib = makeDib(64, 32, 24, {}, patternColours(64, 32));
    const auto path = dir / "q.jpg";
    ASSERT_EQ(kvWriteJpeg(nullptr, dib.get(), path.c_str()), 1);
    EXPECT_EQ(writtenQuality(path), 75);

    QualityGuard guard;
    struct Case {
        int set;
        int applied;
    };
    // The getter returns the value as set, even out of range, while writing clamps it to 1 to 100:
    // 250 writes at 100 and -4 at 1.
    for (const Case c : {Case{30, 30}, Case{95, 95}, Case{250, 100}, Case{-4, 1}}) {
        SCOPED_TRACE(c.set);
        kvSetJpegQuality(c.set);
        EXPECT_EQ(kvGetJpegQuality(), c.set);
        ASSERT_EQ(kvWriteJpeg(nullptr, dib.get(), path.c_str()), 1);
        EXPECT_EQ(writtenQuality(path), c.applied);
    }
}

TEST(JpegFile, GreyDisplayBitmapIsWrittenAsThreeEqualComponents) {
    TempDir dir;
    const Block dib = greyDisplayDib(48, 40);
    const auto path = dir / "grey.jpg";
    ASSERT_EQ(kvWriteJpeg(nullptr, dib.get(), path.c_str()), 1);
    // ImageMagick reports three sRGB channels, not a single grey one.
    EXPECT_EQ(identify(path, "%w %h %[channels]"), "48 40 srgb");

    const Block read(kvReadJpeg(nullptr, path.c_str()));
    ASSERT_TRUE(read);
    EXPECT_EQ(headerOf(read.get()).biBitCount, 24);
    int largestSpread = 0;
    for (std::uint32_t pixel : pixelsOf(read.get())) {
        // Splits 0xRRGGBB into its three components.
        const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        largestSpread =
            std::max({largestSpread, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
    }
    // After the round trip, the three components of each pixel differ by at most 1.
    EXPECT_LE(largestSpread, 1);
    // The loss against the original greys stays within 64 in any component.
    EXPECT_LE(largestDifference(rgbOf(read.get()), rgbOf(dib.get())), 64);
}

TEST(JpegFile, WrittenColourFileMatchesTheBitmapWithinJpegTolerance) {
    TempDir dir;
    const Block dib = makeDib(40, 24, 24, {}, patternColours(40, 24));
    const auto path = dir / "colour.jpg";
    ASSERT_EQ(kvWriteJpeg(nullptr, dib.get(), path.c_str()), 1);
    const std::vector<std::uint8_t> magick = magickRgb(path);
    const Block read(kvReadJpeg(nullptr, path.c_str()));
    ASSERT_TRUE(read);
    // Both decoders see the same file; the picture itself only within JPEG's loss.
    EXPECT_LE(largestDifference(rgbOf(read.get()), magick), 2);
    // The decoded picture may differ from the bitmap by 16 on average.
    EXPECT_LE(meanDifference(magick, rgbOf(dib.get())), 16.0);
}

TEST(JpegFile, ReadsGreyAndColourFilesOfImageMagick) {
    TempDir dir;
    const auto colour = dir / "colour.jpg";
    const auto grey = dir / "grey.jpg";
    ASSERT_EQ(magick({"-size", "33x17", "plasma:fractal", "-seed", "5", "-quality", "90",
                      colour.string()})
                  .exitCode,
              0);
    // A grey file is made from the colour one, for the single-component path.
    ASSERT_EQ(magick({colour.string(), "-colorspace", "Gray", grey.string()}).exitCode, 0);

    const Block colourDib(kvReadJpeg(nullptr, colour.c_str()));
    ASSERT_TRUE(colourDib);
    EXPECT_EQ(headerOf(colourDib.get()).biBitCount, 24);
    EXPECT_EQ(headerOf(colourDib.get()).biWidth, 33);
    EXPECT_EQ(headerOf(colourDib.get()).biHeight, 17);
    EXPECT_LE(largestDifference(rgbOf(colourDib.get()), magickRgb(colour)), 2);

    const Block greyDib(kvReadJpeg(nullptr, grey.c_str()));
    ASSERT_TRUE(greyDib);
    // A grey JPEG comes back as 8 bits with a colour table.
    EXPECT_EQ(headerOf(greyDib.get()).biBitCount, 8);
    const std::vector<std::uint32_t> table = tableOf(greyDib.get());
    ASSERT_EQ(table.size(), 256u);
    // Entry i is grey level i in all three components.
    for (std::uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i << 16 | i << 8 | i);
    EXPECT_LE(largestDifference(rgbOf(greyDib.get()), magickRgb(grey)), 2);
}

TEST(JpegFile, OpenFailuresShowTheirBoxes) {
    platform::ScriptedUi ui;
    EXPECT_EQ(kvReadJpeg(nullptr, "/nonexistent/a.jpg"), nullptr);
    const Block dib = greyDisplayDib(8, 8);
    // Each failure raises its own box; the reader and the writer name themselves differently in
    // the text.
    EXPECT_EQ(kvWriteJpeg(nullptr, dib.get(), "/nonexistent/b.jpg"), 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "JPEG :\nCan't open /nonexistent/a.jpg\n");
    EXPECT_EQ(ui.messages[1].title, "Error");
    EXPECT_EQ(ui.messages[1].text, "JpegFile :\nCan't open /nonexistent/b.jpg\n");
}

TEST(JpegFile, CorruptFileGoesThroughTheFatalErrorBox) {
    platform::ScriptedUi ui;
    TempDir dir;
    const auto path = dir / "bad.jpg";
    // Starts with SOI and a start-of-frame marker whose segment holds no frame data.
    writeBytes(path, {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x00, 0x00});
    EXPECT_EQ(kvReadJpeg(nullptr, path.c_str()), nullptr);
    writeBytes(path, {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    // Bytes that are no JPEG at all.
    EXPECT_EQ(kvReadJpeg(nullptr, path.c_str()), nullptr);
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const auto& message : ui.messages) {
        // Each failure raises one fatal-error box with some text.
        EXPECT_EQ(message.title, "JPEG Fatal Error");
        EXPECT_FALSE(message.text.isEmpty());
    }
}

} // namespace
} // namespace gravon::test
