// Save As and the RAW volume on real documents: each picture type read back by ImageMagick
// with the displayed pixels, the extension rule, the remembered type and directory, and the
// RAW questions, description file, frames and messages.
#include "exportfixture.h"

#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "viewer/core/rawexport.h"
#include "viewer/core/saveas.h"

#include "imagelib/gravon32.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tavion {
namespace {

using test::largestDifference;

// The picture file as ImageMagick reads it, as 24-bit pixels.
QImage readBack(const std::filesystem::path& path, QSize size) {
    // ImageMagick's "rgb:" output with "-depth 8" is headerless interleaved 8-bit RGB, three bytes
    // per pixel. The file sits beside the picture, and each call overwrites the previous one.
    const auto raw = path.parent_path() / "readback.rgb";
    const auto result = korva::test::runCommand(
        {"convert", path.string(), "-depth", "8", ("rgb:" + raw.string())});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string bytes = test::readBytes(raw);
    // Any other byte count, such as from a failed conversion, returns a null image instead of
    // reading past the data. For the 61 x 40 grey picture the count must be 61 * 40 * 3 = 7320.
    if (bytes.size() != std::size_t(size.width()) * size.height() * 3)
        return {};
    // This QImage constructor only wraps the string's buffer, so copy() makes an image that owns
    // its pixels before `bytes` goes away.
    return QImage(reinterpret_cast<const uchar*>(bytes.data()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .copy();
}

TEST(SaveAsRules, ExtensionIsAddedUnlessTheNameEndsInTheType) {
    // Each case gives the name typed in the dialog, the chosen type's extension and the file
    // expected. A name already ending in the extension, in any letter case, is kept. "scan.jpg"
    // saved as TIFF becomes "scan.jpg.tif" because only the chosen type's extension counts.
    const struct {
        const char* chosen;
        const char* extension;
        const char* written;
    } cases[] = {{"/p/scan", "jpg", "/p/scan.jpg"},    {"/p/scan.JPG", "jpg", "/p/scan.JPG"},
                 {"/p/scan.jpg", "jpg", "/p/scan.jpg"}, {"/p/scan.jpg", "tif", "/p/scan.jpg.tif"},
                 {"/p/a.Raw", "raw", "/p/a.Raw"},       {"/p/x", "pct", "/p/x.pct"}};
    for (const auto& c : cases)
        EXPECT_EQ(picturePathWithExtension(QString::fromLatin1(c.chosen),
                                           QString::fromLatin1(c.extension)),
                  QString::fromLatin1(c.written));
}

TEST(SaveAsRules, DescriptionLines) {
    // The first line carries 256 and 200, then 1, then the 3 given as third argument. The string
    // passed last appears after "-mod".
    EXPECT_EQ(rawDescription(256, 200, 3, QStringLiteral("OT")),
              QStringLiteral("256 200 1 3\n-offset 0\n-type RGB\n-bo SUN\n-mod OT\n"));
}

class SaveAsTest : public test::ExportViewTest {
protected:
    // A 61 x 40 single-frame grey picture whose value is (x * 4 + y) % 256, for example 43 at x =
    // 10, y = 3.
    std::filesystem::path grey() {
        const auto path = dir / "grey.dcm";
        test::writeByteImage(path, {.columns = 61, .rows = 40, .frames = 1, .rgb = false,
                                    .value = [](int, int x, int y, int) { return (x * 4 + y) % 256; }});
        return path;
    }
    // The first sample follows x, the second y, and the third is 60 * f + 10. So three frames
    // differ only in the third sample (10, 70, 130), and a frame written out of order shows in the
    // comparison.
    std::filesystem::path colour(int frames, int columns = 256, int rows = 200) {
        const auto path = dir / "colour.dcm";
        test::writeByteImage(path, {.columns = columns, .rows = rows, .frames = frames,
                                    .rgb = true,
                                    .value = [](int f, int x, int y, int s) {
                                        return s == 0 ? x % 256 : s == 1 ? y % 256 : 60 * f + 10;
                                    }});
        return path;
    }
    // Queues the answer the next file dialog returns, a path and a type index, then runs Save As,
    // which must report that it handled the command.
    void saveAs(const std::filesystem::path& chosen, int type) {
        ui.fileAnswers.push_back({QString::fromStdString(chosen.string()), type});
        EXPECT_TRUE(view->onCommand(CmdSaveAs));
    }
};

TEST_F(SaveAsTest, EachGreyTypeReadsBackAsDisplayed) {
    open(grey());
    const QImage shown = shownFrames().front();
    const struct {
        int type;
        const char* written;
        int tolerance;
    } cases[] = {{1, "scan.bmp", 0}, {2, "scan.gif", 0}, {3, "scan.jpg", 32}, {6, "scan.tif", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        saveAs(dir / "scan", c.type);
        EXPECT_LE(largestDifference(readBack(dir / c.written, shown.size()), shown), c.tolerance);
        // The filter offered for a grey picture holds 12 tab characters and for a colour one 8, so
        // the lists of types differ by picture kind.
        EXPECT_EQ(ui.fileRequests.back().filter.count('\t'), 12);
    }
    // ImageMagick does not read the image library's PICT files; the type still writes one.
    saveAs(dir / "scan", 4);
    // PICT is checked only by size: more than 512 + 61 * 40 / 2 = 1732 bytes.
    EXPECT_GT(std::filesystem::file_size(dir / "scan.pct"), 512u + 61u * 40u / 2);

    // The type chosen last is offered next, and the directory is remembered.
    saveAs(dir / "scan.JPG", 3);
    // The request made for this save offers index 4, the PICT type chosen by the previous save.
    EXPECT_EQ(ui.fileRequests.back().filterIndex, 4);
    EXPECT_TRUE(std::filesystem::exists(dir / "scan.JPG"));
    // "scan.JPG" already ends in the JPEG extension, so no second one is appended.
    EXPECT_FALSE(std::filesystem::exists(dir / "scan.JPG.jpg"));
    // The directory of the last saved file is stored under Settings/LastSaveDir.
    EXPECT_EQ(profile().readString(QStringLiteral("Settings"), QStringLiteral("LastSaveDir"), {}),
              QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(ui.messages.empty());

    // A path in a directory that does not exist gives a single "Save operation failed" message.
    saveAs(dir / "missing" / "scan", 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Save operation failed"));
}

TEST_F(SaveAsTest, ColourTypesReadBackAsDisplayed) {
    open(colour(1, 33, 20));
    const QImage shown = shownFrames().front();
    const struct {
        int type;
        const char* written;
        int tolerance;
    } cases[] = {{1, "c.bmp", 0}, {2, "c.jpg", 40}, {4, "c.tif", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        saveAs(dir / "c", c.type);
        EXPECT_LE(largestDifference(readBack(dir / c.written, shown.size()), shown), c.tolerance);
        EXPECT_EQ(ui.fileRequests.back().filter.count('\t'), 8);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SaveAsTest, RawVolumeHoldsEveryFrameWithItsDescription) {
    open(colour(3));
    const std::vector<QImage> shown = shownFrames();
    // Yes to both questions: build the volume from all frames, then write the description file.
    // Titles are cleared so the first one recorded is the one set after the first frame.
    ui.answers = {platform::IDYES, platform::IDYES};
    ui.titles.clear();
    saveAs(dir / "vol", 3);

    const std::string volume = test::readBytes(dir / "vol.raw");
    // Three frames of 256 * 200 * 3 = 153600 bytes each, 460800 in all, with nothing before them.
    ASSERT_EQ(volume.size(), 3u * 256 * 200 * 3);
    for (int f = 0; f < 3; ++f) {
        // Frame f starts at byte f * 153600 and is compared with the frame as displayed.
        const QImage frame(reinterpret_cast<const uchar*>(volume.data()) + f * 256 * 200 * 3,
                           256, 200, 256 * 3, QImage::Format_RGB888);
        EXPECT_EQ(largestDifference(frame, shown[std::size_t(f)]), 0) << f;
    }
    EXPECT_EQ(test::readBytes(dir / "vol.dim"), "256 200 1 3\n-offset 0\n-type RGB\n-bo SUN\n-mod OT\n");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Do you wish to build a RAW file containing all frames ?"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Do you wish to create a GIS compatible description file ?"));
    EXPECT_EQ(ui.busyPumps, 4); // one per frame and one after the loop
    // After the first of three frames the progress is 1 * 100 / 3 = 33 percent.
    EXPECT_EQ(ui.titles.front(), QStringLiteral("colour.dcm loading / saving frames (33%)"));
    // When the export ends, the document is no longer busy, the title loses its progress text and
    // the view is back on frame 0.
    EXPECT_FALSE(document->isBusy());
    EXPECT_EQ(document->title(), QStringLiteral("colour.dcm"));
    EXPECT_EQ(view->currentFrame(), 0);
}

TEST_F(SaveAsTest, RawAnswersAndRefusals) {
    open(colour(3));
    const QImage first = shownFrames().front();
    // With the last frame shown, a No to the first question still writes frame 0 alone (153600
    // bytes), and the second No skips the .dim file. The name already ends in ".raw", so none is
    // added.
    ASSERT_TRUE(view->onCommand(CmdLastImage));
    ui.answers = {platform::IDNO, platform::IDNO};
    saveAs(dir / "one.raw", 3);
    const std::string volume = test::readBytes(dir / "one.raw");
    ASSERT_EQ(volume.size(), 256u * 200 * 3);
    EXPECT_EQ(largestDifference(QImage(reinterpret_cast<const uchar*>(volume.data()), 256, 200,
                                       256 * 3, QImage::Format_RGB888),
                                first),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir / "one.dim"));

    // Cancel to the first question writes nothing; a directory that is missing says so.
    ui.messages.clear();
    // Cancel ends the export at the first question, so no file appears.
    ui.answers = {platform::IDCANCEL};
    saveAs(dir / "none.raw", 3);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.raw"));
    ui.answers = {platform::IDYES};
    saveAs(dir / "missing" / "v.raw", 3);
    // There are three messages: the cancelled question, the frames question for v.raw, and the
    // warning. So the file is opened before the description question would be asked.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text,
              QString::fromStdString((dir / "missing" / "v.raw").string()) +
                  QStringLiteral("\nCannot create file..."));
    EXPECT_EQ(ui.messages[2].icon, platform::Icon::Warning);

    // A disk that refuses the frame ends the export with its message.
    ui.messages.clear();
    ui.answers = {platform::IDNO, platform::IDNO};
    // On Linux /dev/full opens but writes fail for lack of space. The call returns 1 after the two
    // questions and the disk-full message, and leaves the document not busy.
    EXPECT_EQ(exportRawVolume(*view, QStringLiteral("/dev/full")), 1);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("Error writing output file\nDisk full ?"));
    EXPECT_FALSE(document->isBusy());

    open(grey());
    ui.messages.clear();
    // Type 5 on a grey picture is refused with the RGB-only message and writes no file.
    saveAs(dir / "g.raw", 5);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("This saving is currently only available on RGB images..."));
    EXPECT_FALSE(std::filesystem::exists(dir / "g.raw"));
}

} // namespace
} // namespace tavion
