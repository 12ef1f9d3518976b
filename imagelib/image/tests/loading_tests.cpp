// LoadFrom: the attributes read from a data set, their defaults, the photometric classes, the
// identification texts, the pixel aspect ratio and encapsulated pixel data.
#include "imagetest.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <cstring>
#include <fstream>

namespace gravon::test {
namespace {

using ImageLoading = ImageTest;

// The path names a file never written in the fresh temporary directory, so LoadFrom must return 0,
// print exactly this one line, report 0 frames and leave fileName empty. With no frames, index 0
// is already out of range for GetHDib.
TEST_F(ImageLoading, UnopenableFileFailsWithItsMessageAndLeavesNoFrames) {
    ImageProbe image;
    std::string path = (dir / "missing.dcm").string();
    // diagnosticsOf captures stdout, so the expected text must match in full, trailing newline
    // included.
    std::string output = diagnosticsOf([&] { EXPECT_EQ(image.LoadFrom(path.c_str()), 0); });
    EXPECT_EQ(output, "Error opening dataset file : " + path + "\n");
    EXPECT_EQ(image.GetNumber(), 0);
    EXPECT_EQ(image.fileName[0], '\0');

    output = diagnosticsOf([&] { EXPECT_EQ(image.GetHDib(0), nullptr); });
    EXPECT_EQ(output, "KVT_DicomImage::GetHDib: index out of range: 0\n");

    // Whatever the parser makes of a text file, nothing can be displayed from it.
    std::ofstream(dir / "garbage.dcm") << "this is not a data set";
    // Whatever is printed while the text file is parsed is captured and not checked; only the null
    // bitmap for frame 0 is part of the contract.
    diagnosticsOf([&] {
        KVT_DicomImage garbage((dir / "garbage.dcm").c_str());
        EXPECT_EQ(garbage.GetHDib(0), nullptr);
    });
}

// Every attribute is given a value that differs from its default, so a field that was never read
// shows up as a failure.
TEST_F(ImageLoading, ReadsEveryDisplayAttribute) {
    // The constructor arguments are rows, columns, bits allocated and photometric interpretation.
    // The width therefore comes from the 48 columns and the height from the 32 rows. The pixel
    // data is 32 × 48 × 3 words, one full 16-bit frame for each of the three frames.
    DicomFixture fixture(32, 48, 16, "MONOCHROME2");
    fixture.text(DCM_NumberOfFrames, "3")
        .text(DCM_FrameTime, "33.5")
        .text(DCM_RescaleSlope, "2.5")
        .text(DCM_RescaleIntercept, "-100")
        .us(DCM_PixelRepresentation, 1)
        .us(DCM_PlanarConfiguration, 1)
        .us(DCM_HighBit, 11)
        .text(DCM_PixelAspectRatio, "3\\4")
        .pixelWords(std::vector<std::uint16_t>(32 * 48 * 3));
    ImageProbe image;
    load(image, fixture);

    unsigned short width = 0, height = 0;
    EXPECT_EQ(image.GetSize(width, height), 1);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(image.GetWidth(), 48);
    EXPECT_EQ(image.GetHeight(), 32);
    EXPECT_EQ(image.GetNumber(), 3);
    EXPECT_DOUBLE_EQ(image.GetFrameTime(), 33.5);
    EXPECT_DOUBLE_EQ(image.rescaleSlope, 2.5);
    EXPECT_DOUBLE_EQ(image.rescaleIntercept, -100.0);
    EXPECT_EQ(image.pixelRepresentation, 1);
    EXPECT_EQ(image.planarConfiguration, 1);
    EXPECT_EQ(image.highBit, 11);
    EXPECT_EQ(image.bitsAllocated, 16);
    EXPECT_EQ(image.GetBitsPerPixel(), 16);
    // "3\\4" is split in order: the first value is the vertical aspect and the second the
    // horizontal one.
    EXPECT_EQ(image.aspectVertical, 3);
    EXPECT_EQ(image.aspectHorizontal, 4);
    EXPECT_STREQ(image.transferSyntax, "1.2.840.10008.1.2.1");
    // The fixture is saved in the native syntax checked just above, so the data is reported as
    // neither encoded nor lossy.
    EXPECT_EQ(image.IsEncoded(), 0);
    EXPECT_EQ(image.IsLossy(), 0);
    // fileName holds the exact path that was passed to LoadFrom.
    EXPECT_STREQ(image.fileName, (dir / "image.dcm").c_str());
}

// Only rows, columns and four bytes are written. There is no photometric interpretation, no bits
// allocated and no rescale, so every value checked here is the object's own default.
TEST_F(ImageLoading, MissingAttributesTakeTheirDefaults) {
    DicomFixture fixture;
    fixture.us(DCM_Rows, 2).us(DCM_Columns, 2).pixelBytes({1, 2, 3, 4});
    ImageProbe image;
    load(image, fixture);

    EXPECT_EQ(image.GetNumber(), 1);
    EXPECT_STREQ(image.photometric, "<UNKNOWN>");
    EXPECT_EQ(image.IsGrayscaleImage() + image.IsRGBImage() + image.IsPaletteImage(), 0);
    // bitsAllocated falls back to 8, yet bits per pixel is 0, because bits per pixel follows the
    // photometric class and this image has none.
    EXPECT_EQ(image.GetBitsPerPixel(), 0);
    EXPECT_EQ(image.bitsAllocated, 8);
    EXPECT_DOUBLE_EQ(image.rescaleSlope, 1.0);
    // The default intercept is -1024, not 0. The pixel tests show that slope 1 with intercept
    // -1024 leaves stored values unchanged, so an absent rescale works as the identity.
    EXPECT_DOUBLE_EQ(image.rescaleIntercept, -1024.0);
    EXPECT_EQ(image.pixelRepresentation, 0);
    EXPECT_EQ(image.highBit, 0);
    EXPECT_DOUBLE_EQ(image.GetFrameTime(), 0.0);
    EXPECT_EQ(image.aspectVertical, 1);
    EXPECT_EQ(image.aspectHorizontal, 1);
    // 65 bytes hold the longest slot text, 64 characters, plus its terminator.
    char text[65];
    // Slot 158 is the patient name. When the attribute is absent, the call still succeeds and
    // returns an empty text.
    EXPECT_EQ(image.GetInformationData(158, text), 1);
    EXPECT_STREQ(text, "");
    // No class, no display.
    EXPECT_EQ(image.GetHDib(0), nullptr);
    EXPECT_EQ(image.GetPixelData(0), nullptr);
}

// Each row gives the value written, the text the object keeps, the grey, RGB and palette flags,
// the bits per pixel and the invert flag. MONOCHROME1 alone sets invert. An empty value is kept as
// MONOCHROME2. "PALETTE COLOR" is kept as "PALETTE". YBR_FULL_422 counts as RGB but with 0 bits
// per pixel, and YBR_FULL gets no class at all.
TEST_F(ImageLoading, PhotometricInterpretationDecidesTheClass) {
    struct Case {
        const char* value;
        const char* held;
        int grey, rgb, palette, bitsPerPixel, invert;
    } cases[] = {
        {"MONOCHROME2", "MONOCHROME2", 1, 0, 0, 8, 0},
        {"MONOCHROME1", "MONOCHROME1", 1, 0, 0, 8, 1},
        {"", "MONOCHROME2", 1, 0, 0, 8, 0},
        {"RGB", "RGB", 0, 1, 0, 24, 0},
        {"YBR_FULL_422", "YBR_FULL_422", 0, 1, 0, 0, 0},
        {"PALETTE COLOR", "PALETTE", 0, 0, 1, 8, 0},
        {"YBR_FULL", "YBR_FULL", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DicomFixture fixture(2, 2, 8, c.value);
        // 12 bytes fill one 2 × 2 frame of three samples, so the same data serves every class.
        fixture.pixelBytes(std::vector<std::uint8_t>(12));
        ImageProbe image;
        // Any output from loading is captured and left unchecked.
        diagnosticsOf([&] { load(image, fixture); });
        EXPECT_STREQ(image.photometric, c.held);
        char copy[64];
        image.GetPhotometricInterpretation(copy);
        EXPECT_STREQ(copy, c.held);
        EXPECT_EQ(image.IsGrayscaleImage(), c.grey);
        EXPECT_EQ(image.IsRGBImage(), c.rgb);
        EXPECT_EQ(image.IsPaletteImage(), c.palette);
        EXPECT_EQ(image.GetBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(image.invert, c.invert);
    }
}

// The 70-character patient name comes back as its first 64 characters, which shows the cap on slot
// text.
TEST_F(ImageLoading, IdentificationTextsBySlotAndByTag) {
    const std::string longName(70, 'N');
    DicomFixture fixture(1, 1, 8, "MONOCHROME2");
    fixture.text(DCM_PatientName, longName)
        .text(DCM_PatientBirthDate, "19700101")
        .text(DCM_PatientSex, "F")
        .text(DCM_Modality, "CT")
        .text(DCM_PatientID, "PID-7")
        .text(DCM_StudyInstanceUID, "1.2.3.4")
        .text(DCM_SeriesInstanceUID, "1.2.3.4.5")
        .text(DCM_SOPInstanceUID, "1.2.3.4.5.6")
        .pixelBytes({0});
    // A plain object is enough here, since no protected member is inspected.
    KVT_DicomImage image;
    load(image, fixture);

    struct Case {
        int id;
        std::uint16_t group, element;
        std::string expected;
    } cases[] = {
        {158, 0x0010, 0x0010, std::string(64, 'N')},
        {161, 0x0010, 0x0030, "19700101"},
        {163, 0x0010, 0x0040, "F"},
        {100, 0x0008, 0x0060, "CT"},
        {159, 0x0010, 0x0020, "PID-7"},
        {373, 0x0020, 0x000D, "1.2.3.4"},
        {374, 0x0020, 0x000E, "1.2.3.4.5"},
        {80, 0x0008, 0x0018, "1.2.3.4.5.6"},
    };
    // Each attribute must read the same through its numeric slot and through its group and
    // element.
    for (const Case& c : cases) {
        char byId[65], byTag[65];
        EXPECT_EQ(image.GetInformationData(c.id, byId), 1) << c.id;
        EXPECT_EQ(byId, c.expected) << c.id;
        EXPECT_EQ(image.GetInformationData(c.group, c.element, byTag), 1) << c.id;
        EXPECT_EQ(byTag, c.expected) << c.id;
    }

    // The buffer starts as "stale", so a failed lookup is seen to clear it rather than leave the
    // old text behind.
    char text[65] = "stale";
    // A dictionary attribute without a slot, and a tag outside the dictionary.
    EXPECT_EQ(image.GetInformationData(0x0008, 0x0020, text), 0);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "stale");
    EXPECT_EQ(image.GetInformationData(std::uint16_t(0x0009), std::uint16_t(0x0001), text), 0);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "stale");
    // Slot 157 has no attribute behind it.
    EXPECT_EQ(image.GetInformationData(157, text), 0);
    EXPECT_STREQ(text, "");
}

// The nominal size stretches one axis to make the pixels square. "1\\2" doubles the width (256 →
// 512) and "2\\1" doubles the height. Ratios reported as weird (1/20, or anything with a zero)
// fall back to 1:1 with a message. Text that is not two numbers ("abc", "7") falls back to 1:1
// silently.
TEST_F(ImageLoading, PixelAspectRatioAndNominalSize) {
    struct Case {
        const char* value; // null: attribute absent
        std::uint16_t nominalWidth, nominalHeight;
        const char* message;
    } cases[] = {
        {nullptr, 256, 256, ""},
        {"1\\1", 256, 256, ""},
        {"1\\2", 512, 256, ""},
        {"2\\1", 256, 512, ""},
        {"1\\20", 256, 256, "Weird aspect ratio ignored : 1/20\n"},
        {"0\\1", 256, 256, "Weird aspect ratio ignored : 0/1\n"},
        {"abc", 256, 256, ""},
        {"7", 256, 256, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        // No pixel data is written: the nominal size depends on the attributes alone.
        DicomFixture fixture(256, 256, 8, "MONOCHROME2");
        if (c.value)
            fixture.text(DCM_PixelAspectRatio, c.value);
        KVT_DicomImage image;
        std::string output = diagnosticsOf([&] { load(image, fixture); });
        EXPECT_EQ(output, c.message);
        unsigned short width = 0, height = 0;
        EXPECT_EQ(image.GetNominalSize(width, height), 1);
        EXPECT_EQ(width, c.nominalWidth);
        EXPECT_EQ(height, c.nominalHeight);
        EXPECT_EQ(image.GetNominalWidth(), c.nominalWidth);
        EXPECT_EQ(image.GetNominalHeight(), c.nominalHeight);
    }
}

// Zero rows and columns still load as one frame. Both size queries return 0, and no bitmap can be
// made.
TEST_F(ImageLoading, EmptyImageStillLoads) {
    DicomFixture fixture(0, 0, 8, "MONOCHROME2");
    KVT_DicomImage image;
    load(image, fixture);
    unsigned short width = 1, height = 1;
    EXPECT_EQ(image.GetSize(width, height), 0);
    EXPECT_EQ(image.GetNominalSize(width, height), 0);
    EXPECT_EQ(image.GetNumber(), 1);
    EXPECT_EQ(image.GetHDib(0), nullptr);
}

// Encapsulated copies made with DCMTK's own encoders: the file is described with the offset of
// every frame's compressed data.
TEST_F(ImageLoading, EncapsulatedPixelDataIsDescribed) {
    DicomFixture fixture(16, 16, 8, "MONOCHROME2");
    std::vector<std::uint8_t> pixels(16 * 16 * 2);
    // Byte i is i × 7 cut to 8 bits; for example, byte 40 is 280 - 256 = 24.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7);
    fixture.text(DCM_NumberOfFrames, "2")
        .us(DCM_SamplesPerPixel, 1)
        .us(DCM_PixelRepresentation, 0)
        .pixelBytes(pixels);
    // The native file is written once, and each encoder makes its copy from it.
    std::string native = write(fixture, "native.dcm");

    struct Case {
        const char* tool;
        const char* transferSyntax;
        int lossy;
    } cases[] = {
        {"dcmcrle", "1.2.840.10008.1.2.5", 0},
        {"dcmcjpeg", "1.2.840.10008.1.2.4.50", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        std::string encoded = (dir / (std::string(c.tool) + ".dcm")).string();
        // The tool reads the native file and writes the encoded one. For dcmcjpeg, the option
        // "+eb" is placed before the file names.
        std::vector<std::string> command = {c.tool, native, encoded};
        if (std::strcmp(c.tool, "dcmcjpeg") == 0)
            command.insert(command.begin() + 1, "+eb");
        auto result = korva::test::runCommand(command);
        ASSERT_EQ(result.exitCode, 0) << result.output;

        ImageProbe image;
        ASSERT_EQ(image.LoadFrom(encoded.c_str()), 1);
        EXPECT_EQ(image.IsEncoded(), 1);
        EXPECT_EQ(image.IsLossy(), c.lossy);
        EXPECT_STREQ(image.transferSyntax, c.transferSyntax);
        // frameOffsets holds one byte offset in the file for each frame. With two frames, the
        // second lies after the first.
        ASSERT_NE(image.frameOffsets, nullptr);
        EXPECT_GT(image.frameOffsets[0], 0u);
        EXPECT_GT(image.frameOffsets[1], image.frameOffsets[0]);
        if (c.lossy == 0) {
            // The offset points at the frame's RLE header: one segment, starting at 64.
            std::ifstream file(encoded, std::ios::binary);
            // The 8 bytes at the offset are read as two 32-bit words: the segment count (1 for one
            // grey sample) and the offset of the first segment (64, the size of the RLE header).
            file.seekg(image.frameOffsets[0]);
            std::uint32_t header[2] = {};
            file.read(reinterpret_cast<char*>(header), sizeof header);
            EXPECT_EQ(header[0], 1u);
            EXPECT_EQ(header[1], 64u);
        }
    }
}

} // namespace
} // namespace gravon::test
