// The converter as a script runs it: its files must be those the library writes for the same
// frame, window and zoom, readable by ImageMagick; failures exit non-zero with one line.
#include "imagelib/gravon32.h"
#include "imagelib/image/tests/dicomfixture.h"
#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using korva::test::CommandResult;
using korva::test::runCommand;
using korva::test::TempDir;
using testing::HasSubstr;

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, so a byte
// comparison against it fails instead of throwing.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Converter : public ::testing::Test {
protected:
    // Arguments are taken by value so the converter's path can be put first. Leak detection is
    // turned off so that a sanitizer leak report cannot turn a successful run into a non-zero
    // exit.
    CommandResult convert(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KORVA_BIN_DIR "/gravon32-convert");
        return runCommand(arguments, std::chrono::seconds(60),
                          {{"ASAN_OPTIONS", "detect_leaks=0"}});
    }

    // Two 16-bit CT frames of 12 × 10 stored values: a ramp 0 to 1190, then one falling from
    // 3190 to 2000.
    std::string greyImage() {
        // Frames are stored one after the other, 120 words each, so the fixture receives 240
        // words. This count must agree with Number of Frames "2" set below.
        std::vector<std::uint16_t> values;
        for (int frame = 0; frame < 2; ++frame)
            for (int i = 0; i < 120; ++i)
                values.push_back(
                    static_cast<std::uint16_t>(frame == 0 ? i * 10 : 2000 + (119 - i) * 10));
        // The tests below expect this fixture to read as width 12 and height 10.
        gravon::test::DicomFixture fixture(10, 12, 16, "MONOCHROME2");
        fixture.text(DCM_PatientName, "Convert^Me")
            .text(DCM_PatientID, "PID-42")
            .text(DCM_Modality, "CT")
            .text(DCM_NumberOfFrames, "2")
            .us(DCM_PixelRepresentation, 0)
            .us(DCM_SamplesPerPixel, 1)
            .pixelWords(values);
        return save(fixture, "grey.dcm");
    }

    // An 8 × 6 image of interleaved RGB (Planar Configuration 0): red runs 0, 5 … 235, green is
    // 100, blue runs 255 down to 208 across the 48 pixels.
    std::string rgbImage() {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 8 * 6; ++i)
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i * 5), 100,
                                       static_cast<std::uint8_t>(255 - i)});
        gravon::test::DicomFixture fixture(6, 8, 8, "RGB");
        fixture.us(DCM_SamplesPerPixel, 3)
            .us(DCM_PlanarConfiguration, 0)
            .us(DCM_PixelRepresentation, 0);
        fixture.pixelBytes(bytes);
        return save(fixture, "rgb.dcm");
    }

    // A failed save is only a non-fatal failure; the path is still returned, so the following
    // conversion fails visibly.
    std::string save(gravon::test::DicomFixture& fixture, const std::string& name) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(fixture.save(path));
        return path;
    }

    // What the library writes for that frame after the same window and zoom.
    std::vector<std::uint8_t> libraryFile(const std::string& dicom, int frame,
                                          int (*write)(HWND, void*, const char*),
                                          std::optional<std::pair<long, long>> window = {},
                                          double zoom = 1.0, ZoomType type = ZoomDuplicate) {
        // Builds the reference picture the way the converter is expected to: zoom first, then the
        // optional window (width, centre), then the given writer with a null window handle. The
        // frame index here counts from 0, while --frame counts from 1. Every call overwrites
        // library.out, so the bytes are read before returning.
        KVT_DicomImage image(dicom.c_str());
        image.SetZoom(zoom, type);
        if (window)
            image.SetWindowing(window->first, window->second);
        const auto path = dir / "library.out";
        EXPECT_EQ(write(nullptr, image.GetHDib(frame), path.c_str()), 1);
        return fileBytes(path);
    }

    // The output is compared verbatim by the callers, so the format strings add no newline.
    std::string identify(const std::filesystem::path& path, const std::string& format) {
        const CommandResult result = runCommand({"identify", "-format", format, path.string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    TempDir dir{"gravon-convert"};
};

// With no options, each extension must pick the matching library writer and give exactly its
// bytes. ImageMagick then confirms the format and the 12 × 10 size, except for PICT, which has no
// format to check against.
TEST_F(Converter, EachFormatHoldsTheLibrarysBitmapOfTheFrame) {
    const std::string dicom = greyImage();
    struct Case {
        const char* name;
        int (*write)(HWND, void*, const char*);
        const char* magickFormat;
    };
    for (const Case& c :
         {Case{"out.bmp", kvWriteDib, "BMP3"}, Case{"out.gif", kvWriteGif, "GIF"},
          Case{"out.tif", kvWriteTiff, "TIFF"}, Case{"out.jpg", kvWriteJpeg, "JPEG"},
          Case{"out.pict", kvWritePict, nullptr}}) {
        SCOPED_TRACE(c.name);
        const auto out = dir / c.name;
        const CommandResult result = convert({dicom, out.string()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(fileBytes(out), libraryFile(dicom, 0, c.write));
        if (c.magickFormat)
            EXPECT_EQ(identify(out, "%m %w %h"), std::string(c.magickFormat) + " 12 10");
    }
}

// Each option is checked both ways: the output matches the library with that setting applied and
// differs from the default output, so an option that is ignored cannot pass.
TEST_F(Converter, FrameWindowZoomAndQualityReachTheLibrary) {
    const std::string dicom = greyImage();
    const auto out = dir / "out.bmp";

    // --frame 2 is the second frame, index 1 in the library.
    ASSERT_EQ(convert({"--frame", "2", dicom, out.string()}).exitCode, 0);
    EXPECT_EQ(fileBytes(out), libraryFile(dicom, 1, kvWriteDib));
    EXPECT_NE(fileBytes(out), libraryFile(dicom, 0, kvWriteDib));

    ASSERT_EQ(convert({"--window", "300,200", dicom, out.string()}).exitCode, 0);
    EXPECT_EQ(fileBytes(out), libraryFile(dicom, 0, kvWriteDib, std::pair{300L, 200L}));
    EXPECT_NE(fileBytes(out), libraryFile(dicom, 0, kvWriteDib));

    ASSERT_EQ(convert({"--zoom", "2.5", dicom, out.string()}).exitCode, 0);
    // Zoom 2.5 on 12 × 10 gives 30 × 25.
    EXPECT_EQ(identify(out, "%w %h"), "30 25");
    EXPECT_EQ(fileBytes(out), libraryFile(dicom, 0, kvWriteDib, {}, 2.5));
    ASSERT_EQ(convert({"--zoom", "2.5", "--interpolate", dicom, out.string()}).exitCode, 0);
    EXPECT_EQ(fileBytes(out), libraryFile(dicom, 0, kvWriteDib, {}, 2.5, ZoomInterpolate));
    // Interpolated zoom must differ from the duplicating zoom at the same factor.
    EXPECT_NE(fileBytes(out), libraryFile(dicom, 0, kvWriteDib, {}, 2.5));

    const auto jpeg = dir / "out.jpg";
    // ImageMagick's %Q reports the JPEG quality it estimates from the file.
    ASSERT_EQ(convert({"--quality", "40", dicom, jpeg.string()}).exitCode, 0);
    EXPECT_EQ(identify(jpeg, "%Q"), "40");
}

// Each expected line includes its newline, so "width: 12" cannot match a longer value. The pixel
// range is that of the first frame, the ramp 0 to 1190.
TEST_F(Converter, InfoReportsTheAttributes) {
    const CommandResult result = convert({"--info", greyImage()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line :
         {"width: 12\n", "height: 10\n", "frames: 2\n", "bits per pixel: 16\n",
          "photometric interpretation: MONOCHROME2\n", "class: grey\n", "encoded: no\n",
          "pixel range: 0 to 1190\n", "patient name: Convert^Me\n", "patient id: PID-42\n",
          "modality: CT\n"})
        EXPECT_THAT(result.output, HasSubstr(line));
    const CommandResult rgb = convert({"--info", rgbImage()});
    EXPECT_THAT(rgb.output, HasSubstr("class: rgb\n"));
}

// Each failure must exit with 1 and print its reason behind the program-name prefix.
TEST_F(Converter, FailuresExitNonZeroWithOneLine) {
    const std::string grey = greyImage();
    const std::string rgb = rgbImage();
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // A missing input is reported as not a DICOM image, and an output in a directory that does not
    // exist as a write failure.
    const Case cases[] = {
        {{(dir / "missing.dcm").string(), (dir / "a.bmp").string()}, "is not a DICOM image"},
        {{"--frame", "3", grey, (dir / "a.bmp").string()}, "frame 3 asked for, the image has 2"},
        {{rgb, (dir / "a.gif").string()}, "GIF and PICT take images that are not RGB"},
        {{rgb, (dir / "a.pict").string()}, "GIF and PICT take images that are not RGB"},
        {{grey, (dir / "nodir" / "a.bmp").string()}, "could not write"},
        {{grey, (dir / "a.png").string()}, "use --format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const CommandResult result = convert(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.output, HasSubstr(c.reason));
        EXPECT_THAT(result.output, HasSubstr("gravon32-convert: "));
    }
    // RGB images go to the formats that hold colour.
    ASSERT_EQ(convert({rgb, (dir / "rgb.tif").string()}).exitCode, 0);
    EXPECT_EQ(identify(dir / "rgb.tif", "%w %h %[channels]"), "8 6 srgb");
}

TEST_F(Converter, HelpDocumentsTheOptions) {
    const CommandResult result = convert({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.output, HasSubstr("Usage: gravon32-convert"));
    EXPECT_THAT(result.output, HasSubstr("--window W,L"));
}

} // namespace
