// The clipboard functions on Qt's clipboard: images, Windows bitmap bytes, and text only.
#include "contracts/calder32.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "platform/ui.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using gravon::test::Block;

// A 5 x 3 picture whose colour table is four colours, and its bytes as a BMP file.
QImage palettePicture() {
    // Index (x + y) % 4 uses all four colours; for example, (4, 2) gives 6 % 4 = 2, the green
    // entry.
    QImage image(5, 3, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(10, 200, 30), qRgb(77, 77, 77)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, uint((x + y) % 4));
    return image;
}

// The saved bytes start with BMP's 14-byte file header, which the packed-bitmap case strips off.
QByteArray bmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void putOnClipboard(QMimeData* data) {
    // The clipboard takes ownership of the QMimeData, so the tests never delete it.
    QGuiApplication::clipboard()->setMimeData(data);
}

std::vector<std::uint32_t> expectedPixels(const QImage& image) {
    std::vector<std::uint32_t> pixels;
    // Masking with 0xFFFFFF drops alpha, so the values match the 0xRRGGBB that shownPixels builds.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

std::vector<std::uint32_t> shownPixels(void* dib) {
    const std::vector<std::uint8_t> rgb = gravon::test::rgbOf(dib);
    std::vector<std::uint32_t> pixels;
    // Every three bytes become one 0xRRGGBB value; the i + 2 bound ignores a trailing partial
    // triple.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return pixels;
}

TEST(Clipboard, PastesImagesAndBitmapBytesWithTheirColours) {
    platform::ScriptedUi ui;
    QImage colour(4, 2, QImage::Format_RGB32);
    // Each pixel differs; for example, pixel (3, 1) is (180, 100, 33).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            colour.setPixel(x, y, qRgb(x * 60, y * 100, 33));
    const QImage palette = palettePicture();
    const QByteArray file = bmpBytes(palette);
    struct Case {
        const char* name;
        std::function<QMimeData*()> data;
        QImage picture;
        int bitCount;
    };
    // An RGB image is expected back at 24 bits per pixel. BMP bytes, with or without the file
    // header, are expected back at 8 bits with the palette's colours.
    const std::vector<Case> cases = {
        {"image",
         [&] {
             auto* data = new QMimeData;
             data->setImageData(colour);
             return data;
         },
         colour, 24},
        {"bmp file bytes",
         [&] {
             auto* data = new QMimeData;
             data->setData("image/bmp", file);
             return data;
         },
         palette, 8},
        {"packed bitmap bytes",
         [&] {
             auto* data = new QMimeData;
             // Dropping the 14-byte file header leaves a packed bitmap: info header, colour table
             // and pixels.
             data->setData("image/bmp", file.mid(14));
             return data;
         },
         palette, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(c.data());
        EXPECT_NE(kvAcqCanPasteFromClipboard(), 0);
        Block picture(kvAcqPasteFromClipboard());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(gravon::test::headerOf(picture.get()).biBitCount, c.bitCount);
        EXPECT_EQ(shownPixels(picture.get()), expectedPixels(c.picture));
    }
    // No case may raise a message, so every paste must succeed silently.
    EXPECT_TRUE(ui.messages.empty());
}

// Text alone, damaged bitmap bytes and an empty clipboard must each give a null picture with the
// same explanation.
TEST(Clipboard, TextOnlyOrNothingGivesNoPictureAndSaysWhy) {
    platform::ScriptedUi ui;
    auto* text = new QMimeData;
    text->setText("not a picture");
    putOnClipboard(text);
    EXPECT_EQ(kvAcqCanPasteFromClipboard(), 0);
    EXPECT_EQ(kvAcqPasteFromClipboard(), nullptr);

    auto* damaged = new QMimeData;
    // The explicit length keeps the embedded zero bytes; after the "BM" signature too few bytes
    // follow for any bitmap header.
    damaged->setData("image/bmp", QByteArray("BM\x10\0\0\0garbage", 13));
    putOnClipboard(damaged);
    EXPECT_EQ(kvAcqPasteFromClipboard(), nullptr);

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(kvAcqCanPasteFromClipboard(), 0);
    EXPECT_EQ(kvAcqPasteFromClipboard(), nullptr);
    // There is one message per failed paste; the availability checks add none.
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const auto& message : ui.messages)
        EXPECT_EQ(message.text, "The clipboard holds no picture.");
}

} // namespace
