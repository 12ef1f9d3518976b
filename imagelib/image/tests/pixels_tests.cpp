// Raw images of native frames: stored values of grey frames, RGB layouts, frames of a
// multi-frame file, frame range checks, and files whose pixel data cannot be trusted.
#include "imagetest.h"
#include "packeddibview.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <functional>

namespace gravon::test {
namespace {

using ImagePixels = ImageTest;

TEST_F(ImagePixels, SixteenBitFramesHoldStoredValues) {
    // The expected words fit value × slope + intercept + 1024, after masking to the high bit and
    // sign-extending when the representation is signed. The result is truncated and raised to 0 if
    // negative. For example, signed 0xFC18 is -1000: with intercept 0 it gives -1000 + 1024 = 24,
    // and with intercept -1024 it gives -1000, which becomes 0. Slope 0.5 on 7 gives 3.5, kept as
    // 3. Masking to bit 11 turns 0x1FFF into 0x0FFF. An absent rescale leaves 65535 as it is.
    struct Case {
        const char* what;
        std::uint16_t pixelRepresentation, highBit;
        const char* slope;     // null: absent
        const char* intercept; // null: absent
        std::vector<std::uint16_t> words, stored;
    } cases[] = {
        // clang-format off
        {"unsigned, rescale absent", 0, 15, nullptr, nullptr, {0, 1, 4095, 65535}, {0, 1, 4095, 65535}},
        {"unsigned, identity rescale", 0, 15, "1", "-1024", {0, 7, 300, 40000}, {0, 7, 300, 40000}},
        {"intercept 0 raises by 1024", 0, 15, "1", "0", {0, 7, 300, 3000}, {1024, 1031, 1324, 4024}},
        {"masked to high bit 11", 0, 11, nullptr, nullptr, {0xF000, 0x1FFF, 0x0800, 5}, {0, 0x0FFF, 0x0800, 5}},
        {"CT: HU + 1024, clamped", 1, 15, "1", "-1024", {0, 1024, 3000, 0xFC18}, {0, 1024, 3000, 0}},
        {"signed HU, intercept 0", 1, 15, "1", "0", {0xFC18, 0xFFFF, 0, 1000}, {24, 1023, 1024, 2024}},
        {"slope 2", 0, 15, "2", "-1024", {0, 10, 100, 1000}, {0, 20, 200, 2000}},
        {"slope 0.5 truncates", 0, 15, "0.5", "-1024", {1, 3, 5, 7}, {0, 1, 2, 3}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DicomFixture fixture(2, 2, 16, "MONOCHROME2");
        fixture.us(DCM_PixelRepresentation, c.pixelRepresentation)
            .us(DCM_HighBit, c.highBit)
            .pixelWords(c.words);
        if (c.slope)
            fixture.text(DCM_RescaleSlope, c.slope);
        if (c.intercept)
            fixture.text(DCM_RescaleIntercept, c.intercept);
        KVT_DicomImage image;
        load(image, fixture);
        void* raw = image.GetPixelData(0);
        ASSERT_NE(raw, nullptr);
        // blockWords reads the block as little-endian 16-bit words.
        EXPECT_EQ(blockWords(raw), c.stored);
        // Converted once: asking again returns the same block unchanged.
        EXPECT_EQ(image.GetPixelData(0), raw);
        EXPECT_EQ(blockWords(raw), c.stored);
    }
}

// The rescale has no effect on 8-bit frames. With signed pixels, however, 0x80 (-128) and 0xFF
// (-1) are negative and become 0, while 0x00 and 0x7F stay as they are.
TEST_F(ImagePixels, EightBitFramesKeepTheirBytesButNotNegativeOnes) {
    struct Case {
        std::uint16_t pixelRepresentation;
        std::vector<std::uint8_t> stored;
    } cases[] = {
        {0, {0x00, 0x7F, 0x80, 0xFF}},
        {1, {0x00, 0x7F, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelRepresentation);
        DicomFixture fixture(2, 2, 8, "MONOCHROME2");
        fixture.us(DCM_PixelRepresentation, c.pixelRepresentation)
            .text(DCM_RescaleSlope, "3")
            .text(DCM_RescaleIntercept, "50")
            .pixelBytes({0x00, 0x7F, 0x80, 0xFF});
        KVT_DicomImage image;
        load(image, fixture);
        EXPECT_EQ(blockBytes(image.GetPixelData(0)), c.stored);
    }
}

TEST_F(ImagePixels, PlanarAndInterleavedRgbGiveTheSameRawImage) {
    // 3 x 2 pixels; pixel j is (j, 10 + j, 20 + j).
    std::vector<std::uint8_t> interleaved, planar(18);
    for (std::uint8_t j = 0; j < 6; ++j) {
        interleaved.insert(interleaved.end(), {j, std::uint8_t(10 + j), std::uint8_t(20 + j)});
        planar[j] = j;
        planar[6 + j] = std::uint8_t(10 + j);
        planar[12 + j] = std::uint8_t(20 + j);
    }
    // Rows 2, columns 3. In the planar layout all red samples come first, then all green, then all
    // blue. In both cases the raw image comes out interleaved.
    DicomFixture byPixel(2, 3, 8, "RGB");
    byPixel.us(DCM_SamplesPerPixel, 3).us(DCM_PlanarConfiguration, 0).pixelBytes(interleaved);
    DicomFixture byPlane(2, 3, 8, "RGB");
    byPlane.us(DCM_SamplesPerPixel, 3).us(DCM_PlanarConfiguration, 1).pixelBytes(planar);
    KVT_DicomImage first, second;
    load(first, byPixel, "interleaved.dcm");
    load(second, byPlane, "planar.dcm");
    EXPECT_EQ(blockBytes(first.GetPixelData(0)), interleaved);
    EXPECT_EQ(blockBytes(second.GetPixelData(0)), interleaved);
}

TEST_F(ImagePixels, FramesOfAMultiFrameFileLoadOneByOne) {
    DicomFixture fixture(2, 2, 8, "MONOCHROME2");
    fixture.text(DCM_NumberOfFrames, "3").pixelBytes({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    KVT_DicomImage image;
    load(image, fixture);
    ASSERT_EQ(image.GetNumber(), 3);
    // The frames are requested from last to first. Frame k was filled with the value k + 1, so
    // each block shows which frame was read.
    for (int frame = 2; frame >= 0; --frame) {
        std::uint8_t value = std::uint8_t(frame + 1);
        EXPECT_EQ(blockBytes(image.GetPixelData(frame)),
                  (std::vector<std::uint8_t>{value, value, value, value}));
        EXPECT_EQ(image.UnloadData(frame), 1);
    }
    // After UnloadData the bitmap stays cached and the raw image comes back on request.
    void* dib = image.GetHDib(1);
    ASSERT_NE(dib, nullptr);
    // Unloading frame 1 drops only its raw image: the bitmap handle taken before is returned again
    // afterwards.
    EXPECT_EQ(image.UnloadData(1), 1);
    EXPECT_EQ(blockBytes(image.GetPixelData(1)), (std::vector<std::uint8_t>{2, 2, 2, 2}));
    EXPECT_EQ(image.GetHDib(1), dib);
}

TEST_F(ImagePixels, FrameNumbersOutsideTheFileAreRefused) {
    DicomFixture fixture(2, 2, 8, "MONOCHROME2");
    fixture.text(DCM_NumberOfFrames, "2").pixelBytes(std::vector<std::uint8_t>(8, 5));
    KVT_DicomImage image;
    load(image, fixture);
    // 2 equals the frame count, so it is the first index past the end.
    for (int frame : {-1, 2, 65536}) {
        SCOPED_TRACE(frame);
        std::string number = std::to_string(frame);
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetHDib(frame), nullptr); }),
                  "KVT_DicomImage::GetHDib: index out of range: " + number + "\n");
        // A refused GetPixelData prints GetHDib's message, with GetHDib's name in it.
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetPixelData(frame), nullptr); }),
                  "KVT_DicomImage::GetHDib: index out of range: " + number + "\n");
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetLinearHDib(frame), nullptr); }),
                  "KVT_DicomImage::GetLinearHDib: index out of range: " + number + "\n");
        // Out-of-range UnloadData and ForgetDib return 0 and print nothing.
        EXPECT_EQ(image.UnloadData(frame), 0);
        EXPECT_EQ(image.ForgetDib(frame), 0);
    }
    // Frame 1 is in range, so both calls return 1 even though nothing was ever loaded for it.
    EXPECT_EQ(image.UnloadData(1), 1);
    EXPECT_EQ(image.ForgetDib(1), 1);

    // A default-constructed object has no frames, so even frame 0 is refused.
    KVT_DicomImage empty;
    EXPECT_EQ(empty.UnloadData(0), 0);
    EXPECT_EQ(empty.ForgetDib(0), 0);
    EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(empty.GetHDib(0), nullptr); }),
              "KVT_DicomImage::GetHDib: index out of range: 0\n");
}

// Files whose pixel data does not fit their attributes: the frame fails, nothing is read past
// a buffer (the sanitizers watch), and the frame is not retried until the cache is cleared.
TEST_F(ImagePixels, UntrustworthyPixelDataFailsTheFrame) {
    using Fill = std::function<void(DicomFixture&)>;
    const char* shortGrey = "LoadMonochrome2PixelData () : PixelData shorter than the frame\n";
    // The byte counts behind the cases: a 4 × 4 16-bit frame needs 32 bytes, so 10 words (20
    // bytes) are short. No pixel data, bits allocated of 1, 12 or 32, and zero columns all fail
    // without a message.
    struct Case {
        const char* what;
        std::uint16_t rows, columns, bitsAllocated;
        const char* photometric;
        Fill fill;
        const char* message;
    } cases[] = {
        {"16-bit frame with 20 of 32 bytes", 4, 4, 16, "MONOCHROME2",
         [](DicomFixture& f) { f.pixelWords(std::vector<std::uint16_t>(10, 7)); }, shortGrey},
        {"second of two frames missing", 4, 4, 8, "MONOCHROME2",
         [](DicomFixture& f) {
             // Two 4 × 4 frames need 32 bytes. With 24, the second frame gets only 8 of its 16
             // bytes.
             f.text(DCM_NumberOfFrames, "2").pixelBytes(std::vector<std::uint8_t>(24));
         },
         shortGrey},
        {"no pixel data", 4, 4, 8, "MONOCHROME2", [](DicomFixture&) {}, ""},
        {"bits allocated 1", 8, 8, 1, "MONOCHROME2",
         [](DicomFixture& f) { f.pixelBytes(std::vector<std::uint8_t>(64, 0xFF)); }, ""},
        {"bits allocated 12", 4, 4, 12, "MONOCHROME2",
         [](DicomFixture& f) { f.pixelWords(std::vector<std::uint16_t>(16, 7)); }, ""},
        {"bits allocated 32", 4, 4, 32, "MONOCHROME2",
         [](DicomFixture& f) { f.pixelWords(std::vector<std::uint16_t>(32, 7)); }, ""},
        {"16-bit RGB holding bytes, not words", 2, 2, 16, "RGB",
         [](DicomFixture& f) {
             // A 2 × 2 frame of three 16-bit samples needs 24 bytes, but 6 words are only 12.
             f.us(DCM_SamplesPerPixel, 3).pixelWords(std::vector<std::uint16_t>(6));
         },
         "LoadRGBPixelData () : PixelData shorter than the frame\n"},
        {"RGB with one plane only", 4, 4, 8, "RGB",
         [](DicomFixture& f) {
             // A planar 4 × 4 RGB frame needs 48 bytes, and 16 bytes are a single plane.
             f.us(DCM_SamplesPerPixel, 3)
                 .us(DCM_PlanarConfiguration, 1)
                 .pixelBytes(std::vector<std::uint8_t>(16));
         },
         "LoadRGBPixelData [Planar] () : PixelData shorter than the frame\n"},
        {"zero columns", 4, 0, 8, "MONOCHROME2",
         [](DicomFixture& f) { f.pixelBytes(std::vector<std::uint8_t>(16)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DicomFixture fixture(c.rows, c.columns, c.bitsAllocated, c.photometric);
        c.fill(fixture);
        KVT_DicomImage image;
        load(image, fixture);
        // The last frame is the one tested, so the two-frame case reaches the short second frame.
        int last = image.GetNumber() - 1;
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetHDib(last), nullptr); }), c.message);
        // The failed marker: no second load, so no second message.
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetHDib(last), nullptr); }), "");
        EXPECT_EQ(image.GetPixelData(last), nullptr);
        // Changing the window clears the failed marker, so the next request loads the frame again
        // and prints its message again.
        image.SetWindowing(10, 5);
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(image.GetPixelData(last), nullptr); }), c.message);
    }
}

TEST_F(ImagePixels, AFailedFrameIsTriedAgainAfterTheWindowChanges) {
    DicomFixture shortFile(2, 2, 8, "MONOCHROME2");
    shortFile.pixelBytes({1, 2});
    KVT_DicomImage image;
    diagnosticsOf([&] {
        load(image, shortFile);
        EXPECT_EQ(image.GetHDib(0), nullptr);
    });
    // The file is mended behind the object's back: only a cleared slot makes it look again.
    DicomFixture mended(2, 2, 8, "MONOCHROME2");
    mended.pixelBytes({1, 2, 3, 4});
    // The mended file overwrites image.dcm, the same default name the first load read.
    write(mended);
    // The failed marker still holds, so the mended file is not read.
    EXPECT_EQ(image.GetHDib(0), nullptr);
    image.SetWindowing(4, 2);
    EXPECT_NE(image.GetHDib(0), nullptr);
}

} // namespace
} // namespace gravon::test
