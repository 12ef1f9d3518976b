// Subimage selection and its DICOM exports: the click, search and bounds rules on small
// pictures, and whole exports on real documents read back by pydicom, dcmdump, dciodvfy and
// the image library.
#include "exportfixture.h"

#include "viewer/core/commandids.h"
#include "viewer/core/subimagecommands.h"
#include "viewer/core/subimagedialogs.h"
#include "viewer/core/subimageselection.h"

#include "imagelib/gravon32.h"
#include "outside/calder32/tests/capturechecks.h"
#include "platform/lockedblock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace tavion {
namespace {

TEST(SubimageSelectionRules, ClicksBecomeImagePointsAndTheHundredFirstIsIgnored) {
    SubimageSelection selection;
    // A click plus the offset, divided by the zoom, gives the image point: (100 + 0) / 2 = 50 and
    // (60 + 40) / 2 = 50.
    ASSERT_TRUE(selection.add({100, 60}, {0, 40}, 2.0));
    EXPECT_EQ(selection.points().back(), QPoint(50, 50));
    ASSERT_TRUE(selection.add({15, 15}, {0, 0}, 1.5)); // 10.5 each way rounds up
    EXPECT_EQ(selection.points().back(), QPoint(10, 10));
    // Once kMaxSubimagePoints points are held, add returns false and the count stays.
    while (selection.count() < kMaxSubimagePoints)
        ASSERT_TRUE(selection.add({1, 1}, {}, 1.0));
    EXPECT_FALSE(selection.add({7, 7}, {}, 1.0));
    EXPECT_EQ(selection.count(), kMaxSubimagePoints);
}

TEST(SubimageSelectionRules, SearchFindsTheFirstBrightBlockInsideThePicture) {
    const int width = 200;
    const int height = 200;
    // The bytes are row-major, index y * width + x, and all zero except the pixels lit below.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height, 0);
    const auto light = [&](int x, int y, int value) {
        pixels[std::size_t(y) * width + std::size_t(x)] = std::uint8_t(value);
    };
    // A block summing exactly 4 x 120 is not enough; the one after it on row 130 is.
    for (const QPoint p : {QPoint(110, 130), QPoint(111, 130), QPoint(110, 131), QPoint(111, 131)})
        light(p.x(), p.y(), 120);
    // With (121,130) = 250 and (121,131) = 240, the block starting at (120,130) sums 0 + 250 + 0 +
    // 240 = 490, above 4 x 120 = 480.
    light(121, 130, 250);
    light(121, 131, 240);
    light(0, 0, 255); // a diagonal pair in the corner: 510 over its block
    light(1, 1, 255);
    light(198, 199, 200); // last row: 400 with the row above, and nothing below to read
    light(199, 199, 200);
    const BytePicture picture{pixels.data(), pixels.size(), width, height};
    // The default parameters are used, whose threshold is 120 as the dialog case below shows.
    const SubimageParams params;

    const struct {
        QPoint from;
        std::optional<QPoint> found;
    } cases[] = {
        {{100, 100}, QPoint(105, 115)}, // hit at i = 20, k = 30
        {{10, 10}, std::nullopt},
        {{180, 180}, std::nullopt},     // the square runs past both edges
        {{-30, -30}, QPoint(-15, -15)}, // the corner block, moved off the picture
    };
    // A found point is the hit pixel moved 15 left and 15 up. The hit at (120,130) gives
    // (105,115), and the corner hit at (0,0) gives (-15,-15).
    for (const auto& c : cases)
        EXPECT_EQ(findBrightBlock(picture, c.from, params), c.found) << c.from.x() << "," << c.from.y();
}

TEST(SubimageSelectionRules, BoundsRefuseRectanglesLeavingTheImage) {
    // A point is accepted only when it is not negative and the point plus the 480 size stays
    // within 512. So (32,32) ends exactly at 512 and fits, while (0,33) ends at 513 and is
    // refused. Only the first refused point is returned, so (50,0) is never reported. With width 0
    // even (1,1) is refused.
    SubimageParams params; // 480 x 480
    const struct {
        std::vector<QPoint> points;
        std::optional<QPoint> refused;
    } cases[] = {
        {{{32, 32}, {0, 0}}, std::nullopt},
        {{{32, 32}, {40, 0}, {50, 0}}, QPoint(40, 0)},
        {{{0, 33}}, QPoint(0, 33)},
        {{{-15, 10}}, QPoint(-15, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstPointOutOfBounds(c.points, 512, 512, params), c.refused);
    params.width = 0;
    EXPECT_EQ(firstPointOutOfBounds({{1, 1}}, 512, 512, params), QPoint(1, 1));
}

std::string dump(const std::filesystem::path& file) {
    // -q keeps the listing short and +L prints long values in full, so callers can search the text
    // for whole values.
    const auto result = korva::test::runCommand({"dcmdump", "-q", "+L", file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

class SubimageExportTest : public test::ExportViewTest {
protected:
    // Copies the shared parameters when the fixture is built; the destructor puts them back so
    // sizes set in one case do not reach the next.
    SubimageParams kept = subimageParams();
    ~SubimageExportTest() override { subimageParams() = kept; }

    // Values wrap at 251 to fit a byte and change along both axes, so a rectangle cut at the wrong
    // place shows as a byte mismatch.
    static int value(int x, int y) { return (x * 7 + y * 3) % 251; }
    void openByteImage(int columns, int rows) {
        const auto path = dir / "sheet.dcm";
        test::writeByteImage(path, {.columns = columns, .rows = rows, .frames = 1, .rgb = false,
                                    .value = [](int, int x, int y, int) { return value(x, y); }});
        open(path);
    }
    // The bytes a rectangle at `point` must hold.
    static std::vector<std::uint8_t> expected(QPoint point, int width, int height) {
        // The bytes go row by row, width bytes per row, the order an exported frame must hold.
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bytes.push_back(std::uint8_t(value(point.x() + x, point.y() + y)));
        return bytes;
    }
    DicomBuilderFields fields(const std::string& name) {
        // The destination has no extension: the multi-frame export writes name.dcm and single
        // frames name1.dcm, name2.dcm and so on. The last UID, 1.2.999.71.3, is the root the
        // instance UIDs extend with .1, .2 and so on.
        return {QStringLiteral("SUB^IMAGE"), true, QStringLiteral("P17"),
                QStringLiteral("19700101"), QStringLiteral("1.2.999.71.1"),
                QStringLiteral("1.2.999.71.2"), QStringLiteral("1.2.999.71.3"),
                QString::fromStdString((dir / name).string())};
    }
};

TEST_F(SubimageExportTest, MultiframeFileHoldsTheSelectedRectangles) {
    openByteImage(300, 200);
    subimageParams().width = 64;
    subimageParams().height = 48;
    // Zooming to 2 first lets the end of the case check that the view's zoom is restored after the
    // export.
    document->image().SetZoom(2.0, ZoomInterpolate);
    // Frames follow selection order, including the point at the origin.
    view->subimageSelection().points() = {{10, 20}, {200, 100}, {0, 0}};
    exportSubimages(*view, true, fields("multi"));
    EXPECT_TRUE(ui.messages.empty());

    const auto file = dir / "multi.dcm";
    const calder::test::PydicomReading read = calder::test::readWithPydicom(file);
    // The class is multi-frame grayscale byte secondary capture, and the one instance UID is the
    // root plus ".1".
    EXPECT_EQ(read.attributes.at("SOPClassUID"), "1.2.840.10008.5.1.4.1.1.7.2");
    EXPECT_EQ(read.attributes.at("SOPInstanceUID"), "1.2.999.71.3.1");
    EXPECT_EQ(read.attributes.at("NumberOfFrames"), "3");
    EXPECT_EQ(read.attributes.at("Rows"), "48");
    EXPECT_EQ(read.attributes.at("Columns"), "64");
    EXPECT_EQ(read.attributes.at("PatientName"), "SUB^IMAGE");
    std::vector<std::uint8_t> all;
    for (const QPoint p : {QPoint(10, 20), QPoint(200, 100), QPoint(0, 0)}) {
        const auto part = expected(p, 64, 48);
        all.insert(all.end(), part.begin(), part.end());
    }
    // The pixel data is the three rectangles one after another: 3 * 64 * 48 = 9216 bytes.
    EXPECT_EQ(read.pixels, all);
    const std::string listing = dump(file);
    EXPECT_NE(listing.find("(0002,0002) UI =MultiframeGrayscaleByteSecondaryCaptureImageStorage"),
              std::string::npos) << listing;
    // The male flag set in fields() is written as sex M.
    EXPECT_NE(listing.find("(0010,0040) CS [M]"), std::string::npos);
    // dciodvfy findings are printed, not failed.
    for (const std::string& error : calder::test::dciodvfyErrors(file))
        std::printf("dciodvfy (multi-frame): %s\n", error.c_str());

    // The image library reads the frames back; the view's zoom came back.
    KVT_DicomImage reread(file.c_str());
    ASSERT_EQ(reread.GetNumber(), 3);
    // Frame index 1 is the second rectangle, the one at (200,100).
    platform::LockedBlock second(reread.GetPixelData(1));
    ASSERT_TRUE(second);
    const auto want = expected({200, 100}, 64, 48);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), second.bytes()));
    double factor = 0;
    ZoomType type = ZoomDuplicate;
    document->image().GetZoom(factor, type);
    EXPECT_EQ(factor, 2.0);
    EXPECT_EQ(type, ZoomInterpolate);
}

TEST_F(SubimageExportTest, SingleFramesAreNumberedWithTheirPositions) {
    openByteImage(120, 90);
    subimageParams().width = 3; // 9 bytes: padded to an even length
    subimageParams().height = 3;
    // (117,87) is the last position where a 3 x 3 rectangle fits: 117 + 3 = 120 and 87 + 3 = 90.
    view->subimageSelection().points() = {{1, 2}, {50, 60}, {117, 87}};
    exportSubimages(*view, false, fields("sub"));
    EXPECT_TRUE(ui.messages.empty());
    const QPoint points[] = {{1, 2}, {50, 60}, {117, 87}};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto file = dir / ("sub" + std::to_string(n) + ".dcm");
        const calder::test::PydicomReading read = calder::test::readWithPydicom(file);
        EXPECT_EQ(read.attributes.at("SOPClassUID"), calder::test::kSecondaryCapture);
        EXPECT_EQ(read.attributes.at("SOPInstanceUID"), "1.2.999.71.3." + std::to_string(n));
        EXPECT_EQ(read.attributes.at("InstanceNumber"), std::to_string(n));
        EXPECT_EQ(read.pixels, expected(points[n - 1], 3, 3));
        const std::string listing = dump(file);
        // The third value of the position triple steps by 5 per file: 0, 5 and 10.
        EXPECT_NE(listing.find("[0.000000\\0.000000\\" + std::to_string(5 * (n - 1)) + ".000000]"),
                  std::string::npos) << listing;
        // The 9 pixel bytes are listed as a value of length 10, the even length DICOM requires.
        EXPECT_NE(listing.find("#  10, 1 PixelData"), std::string::npos) << listing;
        for (const std::string& error : calder::test::dciodvfyErrors(file))
            std::printf("dciodvfy (single frame): %s\n", error.c_str());
    }
}

TEST_F(SubimageExportTest, OrthancStoresBothKindsOverDicom) {
    // This needs a running Orthanc server, and storescu sends each file to its DICOM port.
    korva::test::OrthancServer orthanc;
    ASSERT_TRUE(orthanc.running());
    openByteImage(120, 90);
    subimageParams().width = 32;
    subimageParams().height = 16;
    view->subimageSelection().points() = {{1, 2}, {50, 60}};
    exportSubimages(*view, true, fields("archive"));
    // The multi-frame file is root.1 like the first single frame: another root keeps both.
    DicomBuilderFields singles = fields("archive");
    singles.imageUidRoot = QStringLiteral("1.2.999.71.4");
    exportSubimages(*view, false, singles);
    ASSERT_TRUE(ui.messages.empty());
    for (const char* name : {"archive.dcm", "archive1.dcm", "archive2.dcm"}) {
        const auto result = korva::test::runCommand(
            {"storescu", "-aec", orthanc.aeTitle(), "127.0.0.1",
             std::to_string(orthanc.dicomPort()), (dir / name).string()});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.output;
    }
    const std::string instances = orthanc.get("/instances").body;
    // Orthanc's /instances answers with a JSON list of identifiers, two quote marks each, so three
    // distinct instances give 6.
    EXPECT_EQ(std::count(instances.begin(), instances.end(), '"'), 2 * 3) << instances;
}

TEST_F(SubimageExportTest, RefusalsWriteNothing) {
    openByteImage(512, 512);
    // With the default 480 x 480 size, 40 + 480 = 520 overruns the 512-wide image. Both kinds of
    // export refuse it, writing the point as "40x0".
    view->subimageSelection().points() = {{40, 0}};
    exportSubimages(*view, true, fields("refused"));
    exportSubimages(*view, false, fields("refused"));
    view->subimageSelection().points() = {{-15, 0}};
    exportSubimages(*view, true, fields("refused"));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("SubImage 40x0 out of bounds"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("SubImage 40x0 out of bounds"));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("SubImage -15x0 out of bounds"));

    // A 16-bit grey image is refused by the export. Ajust then leaves its point unchanged and adds
    // no message.
    test::TestImage sixteen;
    test::writeGreyImage(dir / "sixteen.dcm", sixteen);
    open(dir / "sixteen.dcm");
    ui.messages.clear();
    view->subimageSelection().points() = {{100, 100}};
    exportSubimages(*view, true, fields("refused"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Sorry\nOnly available on 8 bit images"));
    EXPECT_TRUE(view->onCommand(CmdAjustSelections));
    EXPECT_EQ(view->subimageSelection().points().front(), QPoint(100, 100));
    EXPECT_EQ(ui.messages.size(), 1u);
    // None of the refused exports leaves a file.
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.dcm"));
    EXPECT_FALSE(std::filesystem::exists(dir / "refused1.dcm"));
}

TEST_F(SubimageExportTest, AjustSnapsPointsAndSaysWhenNothingIsFound) {
    const auto path = dir / "spots.dcm";
    test::writeByteImage(path, {.columns = 256, .rows = 256, .frames = 1, .rgb = false,
                                .value = [](int, int x, int y, int) {
                                    // A 4 x 4 patch of 200 sits on a background of 10; four
                                    // background pixels sum 40, far below 480.
                                    return x >= 120 && x < 124 && y >= 130 && y < 134 ? 200 : 10;
                                }});
    open(path);
    document->image().SetZoom(1.5, ZoomDuplicate);
    view->subimageSelection().points() = {{100, 100}, {0, 0}};
    ASSERT_TRUE(view->commandState(CmdAjustSelections)->enabled);
    EXPECT_TRUE(view->onCommand(CmdAjustSelections));
    // (100,100) snaps to (105,115), as in the direct search. (0,0) finds nothing and stays, giving
    // the one "Pixel not found" message, and the 1.5 zoom is unchanged.
    EXPECT_EQ(view->subimageSelection().points()[0], QPoint(105, 115));
    EXPECT_EQ(view->subimageSelection().points()[1], QPoint(0, 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Pixel not found"));
    double factor = 0;
    ZoomType type = ZoomInterpolate;
    document->image().GetZoom(factor, type);
    EXPECT_EQ(factor, 1.5);

    // Clearing the selection disables Ajust and the multi-frame export, which both need points.
    EXPECT_TRUE(view->onCommand(CmdClearSelection));
    EXPECT_EQ(view->subimageSelection().count(), 0);
    EXPECT_FALSE(view->commandState(CmdAjustSelections)->enabled);
    EXPECT_FALSE(view->commandState(CmdExportMultiframe)->enabled);
}

TEST_F(SubimageExportTest, ClicksInSubimageModeDrawBlueRectangles) {
    openByteImage(300, 200);
    subimageParams().width = 60;
    subimageParams().height = 40;
    // The command toggles the mode; when on, it is checked and the viewport shows a cross cursor.
    EXPECT_TRUE(view->onCommand(CmdSubimageMode));
    EXPECT_TRUE(view->commandState(CmdSubimageMode)->checked);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(150, 100));
    ASSERT_EQ(view->subimageSelection().count(), 2);
    // With this freshly opened view a click is stored as the same image point.
    EXPECT_EQ(view->subimageSelection().points()[1], QPoint(150, 100));
    // A busy document disables the selection commands.
    document->setBusy(true);
    EXPECT_FALSE(view->commandState(CmdSubimageMode)->enabled);
    EXPECT_FALSE(view->commandState(CmdClearSelection)->enabled);
    document->setBusy(false);
    const QImage shown = view->viewport()->grab().toImage();
    test::saveScreenshot(*view, QStringLiteral("subimage-selection"));
    // The outline of a 60 x 40 rectangle covers 61 x 41 pixels. Its border holds 2 * 61 + 2 * 41 -
    // 4 = 200 pixels, which equals 2 * (60 + 40).
    EXPECT_EQ(test::countColour(shown, QRect(20, 30, 61, 41), qRgb(0, 0, 255)), 2 * (60 + 40));
    // A second toggle leaves the mode.
    EXPECT_TRUE(view->onCommand(CmdSubimageMode));
    EXPECT_FALSE(view->subimageMode());
}

TEST(SubimageDialogs, ParametersAndBuilderFields) {
    SubimageParams params;
    CSubimageParamsDlg parameters(params);
    // The dialog starts from the default parameters, and field id1010 shows 480.
    EXPECT_EQ(parameters.findChild<QLineEdit*>("id1010")->text(), QStringLiteral("480"));
    parameters.findChild<QLineEdit*>("id1008")->setText(QStringLiteral("30"));
    parameters.findChild<QLineEdit*>("id1013")->setText(QStringLiteral("-4"));
    parameters.show();
    test::saveScreenshot(parameters, QStringLiteral("dialog136"));
    // Accepting copies the edited fields into params(): search size 30 and a negative offsetY of
    // -4, while the untouched threshold stays 120.
    parameters.accept();
    EXPECT_EQ(parameters.result(), QDialog::Accepted);
    EXPECT_EQ(parameters.params().searchSize, 30);
    EXPECT_EQ(parameters.params().offsetY, -4);
    EXPECT_EQ(parameters.params().threshold, 120);

    CDicomBuilderDlg builder;
    builder.findChild<QLineEdit*>("id1011")->setText(QStringLiteral("DOE^JANE"));
    builder.findChild<QCheckBox*>("id1014")->setChecked(true);
    builder.findChild<QLineEdit*>("id1017")->setText(QStringLiteral("1.2.3"));
    builder.findChild<QLineEdit*>("id1018")->setText(QStringLiteral("/tmp/out/sub"));
    builder.show();
    test::saveScreenshot(builder, QStringLiteral("dialog137"));
    // fields() reads the edited controls; the patient ID left blank comes back empty.
    const DicomBuilderFields fields = builder.fields();
    EXPECT_EQ(fields.patientName, QStringLiteral("DOE^JANE"));
    EXPECT_TRUE(fields.male);
    EXPECT_EQ(fields.imageUidRoot, QStringLiteral("1.2.3"));
    EXPECT_EQ(fields.destination, QStringLiteral("/tmp/out/sub"));
    EXPECT_TRUE(fields.patientId.isEmpty());
}

} // namespace
} // namespace tavion
