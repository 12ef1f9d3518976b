// kvAcqDicomizeDibSequence: the files it writes, read back by dciodvfy, pydicom, DCMTK and our
// image library, and the pictures and values it refuses.
#include "capturechecks.h"
#include "contracts/calder32.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "imagelib/gravon32.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using calder::test::dciodvfyErrors;
using calder::test::readWithPydicom;
using gravon::test::Block;
using gravon::test::makeDib;
namespace fs = std::filesystem;

// The series and image UIDs extend this one, with ".3" and ".3.7", matching seriesNumber 3 and
// imageNumber 7.
constexpr const char* kStudyUid = "1.2.999.5.71.3.9.8.1";

// The values the viewer passes, with its empty texts; tests change what they look at.
struct Request {
    std::string patientName = "DOE^Jane";
    std::string patientId = "PATID";
    std::string birthDate = "19610214";
    std::string sex = "F";
    std::string studyUid = kStudyUid;
    std::string seriesUid = std::string(kStudyUid) + ".3";
    std::string modality = "OT";
    int seriesNumber = 3;
    std::string imageUid = std::string(kStudyUid) + ".3.7";
    int imageNumber = 7;
    bool compress = false;
    bool monochrome = false;

    // Arguments follow kvAcqDicomizeDibSequence's order, with "" for the five texts left empty.
    // The vector is a copy whose data() lives through the call, and the path's temporary string
    // lives until the call returns. The tests expect 1 for a written file and 0 for a refusal.
    int run(const fs::path& path, std::vector<void*> pictures) const {
        return kvAcqDicomizeDibSequence(
            patientName.c_str(), patientId.c_str(), birthDate.c_str(), sex.c_str(),
            studyUid.c_str(), "", "", "", "", seriesUid.c_str(), "", modality.c_str(), seriesNumber,
            imageUid.c_str(), imageNumber, compress, monochrome, path.string().c_str(),
            pictures.data(), int(pictures.size()));
    }
};

// Entry i is (i, i, i), so each index equals its grey value, and greyBytes of the indexes gives
// the expected pixels.
std::vector<std::uint32_t> greyRamp() {
    std::vector<std::uint32_t> table;
    for (std::uint32_t i = 0; i < 256; ++i)
        table.push_back(i << 16 | i << 8 | i);
    return table;
}

// 6 x 4 pictures whose pixels all differ.
constexpr int kWidth = 6;
constexpr int kHeight = 4;

// Since 11 * 23 = 253 is below 256, shift 0 yields 24 distinct values 0, 11, ..., 253. Shift 5
// wraps only the last value, 258 to 2, so they stay distinct.
std::vector<std::uint32_t> indexes(unsigned shift) {
    std::vector<std::uint32_t> pixels;
    for (unsigned i = 0; i < kWidth * kHeight; ++i)
        pixels.push_back((i * 11 + shift) % 256);
    return pixels;
}

Block greyPicture(unsigned shift = 0) {
    return makeDib(kWidth, kHeight, 8, greyRamp(), indexes(shift));
}

// A palette of colours: entry i is (i, 255 - i, i / 2).
Block palettePicture() {
    // Index 11, for example, maps to (11, 244, 5).
    std::vector<std::uint32_t> table;
    for (std::uint32_t i = 0; i < 256; ++i)
        table.push_back(i << 16 | (255 - i) << 8 | i / 2);
    return makeDib(kWidth, kHeight, 8, table, indexes(0));
}

std::vector<std::uint32_t> colours(unsigned shift) {
    std::vector<std::uint32_t> pixels;
    for (unsigned i = 0; i < kWidth * kHeight; ++i)
        pixels.push_back((i * 10 + shift) << 16 | (200 - i) << 8 | (i * 3 + 1));
    return pixels;
}

Block rgbPicture(unsigned shift = 0) {
    return makeDib(kWidth, kHeight, 24, {}, colours(shift));
}

std::vector<std::uint8_t> greyBytes(const std::vector<std::uint32_t>& values) {
    // Each value is narrowed to a byte, which is exact because grey indexes are below 256.
    return {values.begin(), values.end()};
}

// Samples come out red, green, blue for each pixel, interleaved the way the pixel reader returns
// RGB data.
std::vector<std::uint8_t> rgbBytes(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values)
        bytes.insert(bytes.end(), {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    return bytes;
}

std::vector<std::uint8_t> concat(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A palette picture is expected back as RGB, with each index replaced by its table colour, so the
// file carries colours, not indexes.
std::vector<std::uint8_t> paletteRgb() {
    std::vector<std::uint32_t> values;
    for (std::uint32_t i : indexes(0))
        values.push_back(i << 16 | (255 - i) << 8 | i / 2);
    return rgbBytes(values);
}

class Dicomize : public testing::Test {
protected:
    // Each test gets its own temporary directory, so strayFiles sees only that test's output.
    korva::test::TempDir dir_{"calder32-dicomize"};
    platform::ScriptedUi ui_;

    // What is in the directory besides `keep`: no temporary file may stay behind.
    std::vector<std::string> strayFiles(const fs::path& keep = {}) const {
        std::vector<std::string> names;
        // The default empty keep matches no entry, so every file is listed.
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path() != keep)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(Dicomize, WritesConformingFilesWithThePicturesPixels) {
    Block grey = greyPicture(), grey2 = greyPicture(5), palette = palettePicture();
    Block rgb = rgbPicture(), rgb2 = rgbPicture(9);
    struct Case {
        const char* name;
        std::vector<void*> pictures;
        bool monochrome;
        const char* sopClass;
        const char* photometric;
        std::vector<std::uint8_t> pixels;
    };
    // Expected classes: one grey picture gives plain secondary capture with MONOCHROME2, and one
    // palette or 24-bit picture gives plain RGB. Several grey frames give multi-frame grey byte,
    // and several colour frames give multi-frame true colour. Mixed grey and colour with
    // monochrome forced give multi-frame grey byte; that case leaves pixels empty, so they go
    // unchecked here.
    const std::vector<Case> cases = {
        {"grey",
         {grey.get()},
         false,
         calder::test::kSecondaryCapture,
         "MONOCHROME2",
         greyBytes(indexes(0))},
        {"palette", {palette.get()}, false, calder::test::kSecondaryCapture, "RGB", paletteRgb()},
        {"rgb", {rgb.get()}, false, calder::test::kSecondaryCapture, "RGB", rgbBytes(colours(0))},
        {"grey-frames",
         {grey.get(), grey2.get(), grey.get()},
         false,
         calder::test::kMultiFrameGreyByte,
         "MONOCHROME2",
         concat({greyBytes(indexes(0)), greyBytes(indexes(5)), greyBytes(indexes(0))})},
        {"rgb-frames",
         {rgb.get(), rgb2.get()},
         false,
         calder::test::kMultiFrameTrueColour,
         "RGB",
         concat({rgbBytes(colours(0)), rgbBytes(colours(9))})},
        {"grey-and-rgb-forced",
         {grey.get(), rgb.get()},
         true,
         calder::test::kMultiFrameGreyByte,
         "MONOCHROME2",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / (std::string(c.name) + ".dcm");
        Request request;
        request.monochrome = c.monochrome;
        // Each case writes its own file, and all must be accepted without a message.
        ASSERT_EQ(request.run(file, c.pictures), 1);
        EXPECT_TRUE(ui_.messages.empty());
        EXPECT_EQ(dciodvfyErrors(file), std::vector<std::string>{});
        const auto reading = readWithPydicom(file);
        EXPECT_EQ(reading.attributes.at("SOPClassUID"), c.sopClass);
        EXPECT_EQ(reading.attributes.at("SOPInstanceUID"), request.imageUid);
        EXPECT_EQ(reading.attributes.at("SeriesInstanceUID"), request.seriesUid);
        EXPECT_EQ(reading.attributes.at("PhotometricInterpretation"), c.photometric);
        // The implementation class UID is a fixed value expected in every file.
        EXPECT_EQ(reading.attributes.at("ImplementationClassUID"), "1.2.999.5.71.3.0.3.3.1");
        if (!c.pixels.empty())
            EXPECT_EQ(reading.pixels, c.pixels);
        // A single picture expects NumberOfFrames empty; grey-frames expects "3" and rgb-frames
        // "2".
        const std::string frames = c.pictures.size() > 1 ? std::to_string(c.pictures.size()) : "";
        EXPECT_EQ(reading.attributes.at("NumberOfFrames"), frames);

        // The library's own reader must load the same file, count the frames and give a picture
        // for the last one.
        KVT_DicomImage image;
        ASSERT_EQ(image.LoadFrom(file.string().c_str()), 1);
        EXPECT_EQ(image.GetNumber(), c.pictures.size());
        EXPECT_EQ(image.IsRGBImage() != 0, std::string(c.photometric) == "RGB");
        EXPECT_NE(image.GetHDib(int(c.pictures.size()) - 1), nullptr);
    }
    // Exactly one file per case and nothing else shows that no temporary file remained.
    EXPECT_EQ(strayFiles().size(), cases.size());
}

// Greys keep their level, while full red, green and blue are weighted to 76, 150 and 29. These sum
// to 255, so white stays 255 and 0x80 stays 128.
TEST_F(Dicomize, ForcedMonochromeKeepsGreysAndWeighsColours) {
    // Black, white, mid grey, pure red, green and blue.
    const std::vector<std::uint32_t> pixels = {0x000000, 0xFFFFFF, 0x808080,
                                               0xFF0000, 0x00FF00, 0x0000FF};
    Block picture = makeDib(3, 2, 24, {}, pixels);
    Request request;
    request.monochrome = true;
    const fs::path file = dir_ / "mono.dcm";
    ASSERT_EQ(request.run(file, {picture.get()}), 1);
    const auto reading = readWithPydicom(file);
    EXPECT_EQ(reading.attributes.at("PhotometricInterpretation"), "MONOCHROME2");
    EXPECT_EQ(reading.pixels, (std::vector<std::uint8_t>{0, 255, 128, 76, 150, 29}));
}

TEST_F(Dicomize, CompressedFramesAreBaselineJpegThatDcmtkAndOurDecoderRead) {
    // Smooth pictures, so that the lossy coding stays close to them.
    std::vector<std::uint32_t> smoothGrey, smoothRgb;
    // The largest grey sample is 47 * 4 + 31 * 2 = 250; red reaches 235 and green 186, so no value
    // wraps a byte.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            smoothGrey.push_back(std::uint32_t(x * 4 + y * 2));
            smoothRgb.push_back(std::uint32_t(x * 5) << 16 | std::uint32_t(y * 6) << 8 | 90);
        }
    Block grey = makeDib(48, 32, 8, greyRamp(), smoothGrey);
    Block rgb = makeDib(48, 32, 24, {}, smoothRgb);
    struct Case {
        const char* name;
        std::vector<void*> pictures;
        std::vector<std::uint8_t> pixels;
    };
    const std::vector<Case> cases = {
        {"grey-jpeg", {grey.get()}, greyBytes(smoothGrey)},
        {"rgb-jpeg-frames",
         {rgb.get(), rgb.get()},
         concat({rgbBytes(smoothRgb), rgbBytes(smoothRgb)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / (std::string(c.name) + ".dcm");
        Request request;
        request.compress = true;
        ASSERT_EQ(request.run(file, c.pictures), 1);
        EXPECT_EQ(dciodvfyErrors(file), std::vector<std::string>{});
        // Compressed pixels are not read by the helper, so only attributes come from this file.
        // The pixels come from DCMTK's decompressed copy.
        const auto coded = readWithPydicom(file, false);
        EXPECT_EQ(coded.attributes.at("TransferSyntaxUID"), calder::test::kJpegBaseline);
        EXPECT_EQ(coded.attributes.at("SOPInstanceUID"), request.imageUid);

        const fs::path decoded = dir_ / (std::string(c.name) + "-decoded.dcm");
        // The decompressed copy lies in the same directory, and this test counts no stray files.
        const auto dcmdjpeg =
            korva::test::runCommand({"dcmdjpeg", file.string(), decoded.string()});
        ASSERT_EQ(dcmdjpeg.exitCode, 0) << dcmdjpeg.output;
        const auto reading = readWithPydicom(decoded);
        ASSERT_EQ(reading.pixels.size(), c.pixels.size());
        int largest = 0;
        for (std::size_t i = 0; i < c.pixels.size(); ++i)
            largest = std::max(largest, std::abs(int(reading.pixels[i]) - int(c.pixels[i])));
        // Lossy coding may move each sample by at most 12 from the source values.
        EXPECT_LE(largest, 12);

        KVT_DicomImage image;
        ASSERT_EQ(image.LoadFrom(file.string().c_str()), 1);
        EXPECT_EQ(image.GetNumber(), c.pictures.size());
        for (int frame = 0; frame < int(c.pictures.size()); ++frame) {
            void* dib = image.GetHDib(frame);
            ASSERT_NE(dib, nullptr) << frame;
            // Only colour frames are compared with DCMTK's; grey frames are only required to
            // exist.
            if (image.IsRGBImage()) {
                // Colour frames are shown as decoded: our decoder agrees with DCMTK's.
                const std::vector<std::uint8_t> shown = gravon::test::rgbOf(dib);
                const std::size_t frameBytes = shown.size();
                // Our decoded frame's size picks the same frame out of DCMTK's concatenated
                // pixels: frame f spans bytes f * size to (f + 1) * size.
                const std::vector<std::uint8_t> dcmtkFrame(
                    reading.pixels.begin() + std::ptrdiff_t(frameBytes) * frame,
                    reading.pixels.begin() + std::ptrdiff_t(frameBytes) * (frame + 1));
                EXPECT_LE(gravon::test::largestDifference(shown, dcmtkFrame), 2);
            }
        }
    }
}

TEST_F(Dicomize, TextsAreWrittenAsGivenExceptAnImpossibleBirthDate) {
    Block picture = greyPicture();
    struct Case {
        std::string birthDate;
        std::string written;
    };
    // "00000000" and the 30th of February are dropped, the leap day 20240229 is kept, and an empty
    // date stays empty.
    for (const Case& c : std::vector<Case>{
             {"00000000", ""}, {"19990230", ""}, {"20240229", "20240229"}, {"", ""}}) {
        SCOPED_TRACE(c.birthDate);
        Request request;
        request.birthDate = c.birthDate;
        // A non-ASCII UTF-8 name must come back byte for byte under character set ISO_IR 192, and
        // the lower-case modality "us" is written upper-case.
        request.patientName = "M\xC3\xBCller^J\xC3\xBCrgen";
        request.modality = "us";
        // All four cases reuse one file name, so each write replaces the last.
        const fs::path file = dir_ / "texts.dcm";
        ASSERT_EQ(request.run(file, {picture.get()}), 1);
        EXPECT_EQ(dciodvfyErrors(file), std::vector<std::string>{});
        const auto reading = readWithPydicom(file, false);
        EXPECT_EQ(reading.attributes.at("PatientBirthDate"), c.written);
        EXPECT_EQ(reading.attributes.at("PatientName"), "M\xC3\xBCller^J\xC3\xBCrgen");
        EXPECT_EQ(reading.attributes.at("SpecificCharacterSet"), "ISO_IR 192");
        EXPECT_EQ(reading.attributes.at("Modality"), "US");
    }
}

// Each refusal returns 0, shows exactly one error message containing the case's reason text
// (matched in any case), and leaves the directory empty.
TEST_F(Dicomize, RefusesWithAReasonAndLeavesNothingBehind) {
    Block grey = greyPicture(), rgb = rgbPicture();
    // The 4-bit, 16-colour picture is refused with a reason that names its bit count.
    Block sixteenColours = makeDib(kWidth, kHeight, 4, std::vector<std::uint32_t>(16, 0x102030),
                                   std::vector<std::uint32_t>(kWidth * kHeight, 3));
    // A header with only size, planes and bit count set, which the refusal text calls empty, 0 x
    // 0.
    Block empty(platform::globalAlloc(sizeof(platform::BITMAPINFOHEADER)));
    {
        platform::LockedBlock block(empty.get());
        auto* header = reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes());
        header->biSize = 40;
        header->biPlanes = 1;
        header->biBitCount = 24;
    }
    // It is allocated 65535 wide, then its header alone claims 65536; the refusal names 65536 x 1.
    Block tooWide(platform::newPackedDib(65535, 1, 24, 0));
    {
        platform::LockedBlock block(tooWide.get());
        reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes())->biWidth = 65536;
    }
    // The rgb picture's header plus only 10 pixel bytes: a 6-pixel 24-bit row takes 18 bytes
    // padded to 20, so four rows would need 80.
    Block truncated(platform::globalAlloc(sizeof(platform::BITMAPINFOHEADER) + 10));
    {
        platform::LockedBlock from(rgb.get()), to(truncated.get());
        std::memcpy(to.bytes(), from.bytes(), to.size());
    }
    // It has 7 x 4 = 28 pixels, one column wider than the grey picture paired with it.
    Block otherSize = makeDib(kWidth + 1, kHeight, 24, {}, std::vector<std::uint32_t>(28, 0));
    const fs::path file = dir_ / "refused.dcm";
    struct Case {
        const char* name;
        std::vector<void*> pictures;
        std::function<void(Request&)> change;
        std::string fileName;
        const char* reasonPart;
    };
    const auto same = [](Request&) {};
    // The UID and ID cases break DICOM's value rules: a non-digit component, 72 characters against
    // the 64 a UID may hold, a component "03" with a leading zero, and an 80-character patient ID
    // beyond the 64 allowed.
    const std::vector<Case> cases = {
        {"16 colours", {sixteenColours.get()}, same, "", "4 bits per pixel"},
        {"0 x 0", {empty.get()}, same, "", "empty (0 x 0"},
        {"65536 wide", {tooWide.get()}, same, "", "65536 x 1"},
        {"rows missing", {truncated.get()}, same, "", "missing"},
        {"sizes differ", {grey.get(), otherSize.get()}, same, "", "same size"},
        {"no picture", {}, same, "", "no picture"},
        {"null handle", {nullptr}, same, "", "cannot be read"},
        {"study UID",
         {grey.get()},
         [](Request& r) { r.studyUid = "1.2.abc"; },
         "",
         "study UID \"1.2.abc\""},
        {"image UID too long",
         {grey.get()},
         [](Request& r) { r.imageUid = "1." + std::string(70, '2'); },
         "",
         "image UID"},
        {"leading zero",
         {grey.get()},
         [](Request& r) { r.seriesUid = "1.2.03"; },
         "",
         "series UID"},
        {"patient ID",
         {grey.get()},
         [](Request& r) { r.patientId = std::string(80, 'X'); },
         "",
         "patient ID"},
        {"no file name", {grey.get()}, same, "-", "No file name"},
        {"missing directory", {grey.get()}, same, "no/such/dir/x.dcm", "cannot be created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.messages.clear();
        Request request;
        c.change(request);
        // An empty fileName means the shared refused.dcm, "-" means an empty path, and anything
        // else is a name under the temporary directory, such as the one inside a missing folder.
        const fs::path target = c.fileName.empty()  ? file
                                : c.fileName == "-" ? fs::path()
                                                    : dir_ / c.fileName;
        EXPECT_EQ(request.run(target, c.pictures), 0);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_NE(
            ui_.messages[0].text.indexOf(QString::fromUtf8(c.reasonPart), 0, Qt::CaseInsensitive),
            -1)
            << ui_.messages[0].text.toStdString();
        EXPECT_EQ(ui_.messages[0].icon, platform::Icon::Error);
        // No case may leave the target or any temporary file behind.
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
}

TEST_F(Dicomize, AFailedWriteKeepsTheEarlierFile) {
    // The inner scope closes the stream, so "earlier" is on disk before the write is attempted.
    const fs::path file = dir_ / "kept.dcm";
    { std::ofstream(file) << "earlier"; }
    Block grey = greyPicture();
    Request request;
    request.studyUid = "not a uid";
    // The bad study UID is refused, and the earlier content must be untouched.
    EXPECT_EQ(request.run(file, {grey.get()}), 0);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    // Apart from kept.dcm, nothing else may be in the directory.
    EXPECT_EQ(strayFiles(file), std::vector<std::string>{});

    // A directory in the file's place: the rename fails and the written copy goes away.
    const fs::path directory = dir_ / "taken.dcm";
    fs::create_directory(directory);
    // A fresh Request restores a valid study UID, so this attempt fails only at the rename.
    request = Request();
    ui_.messages.clear();
    EXPECT_EQ(request.run(directory, {grey.get()}), 0);
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(fs::is_directory(directory));
    // kept.dcm is excluded, so the one remaining entry is the taken.dcm directory.
    EXPECT_EQ(strayFiles(file).size(), 1u); // the directory alone
}

} // namespace
