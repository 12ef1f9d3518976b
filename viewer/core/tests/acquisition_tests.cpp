// The acquisition and import commands with the real image library readers, Calder32 and the
// document: pictures made by ImageMagick, files checked by dciodvfy and pydicom, the dialog
// answered by a stand-in that keeps its presets.
#include "contracts/calder32.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "imagelib/gravon32.h"
#include "korva_test_support.h"
#include "outside/calder32/tests/capturechecks.h"
#include "platform/ui.h"
#include "viewer/browsers/seccapturedlg.h"
#include "viewer/core/acquisition.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"
#include "viewer/core/viewerservices.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace tavion {
namespace {

namespace fs = std::filesystem;
using calder::test::dciodvfyErrors;
using calder::test::readWithPydicom;
using gravon::test::Block;
using gravon::test::magick;

// The study UID the dialog callback answers. The tests expect the series and instance UIDs to be
// built on it: with series number 2 and image number 1 they read kStudyUid + ".2" and kStudyUid +
// ".2.1".
constexpr const char* kStudyUid = "1.2.999.5.71.3.9.9.1";

// Viewer services installed for every test. Each path the commands ask to open is recorded and
// then really loaded into a document, so a written file the viewer cannot read makes the open
// fail.
class OpenedDocuments : public ViewerServices {
public:
    QWidget* mainWindow() const override { return nullptr; }
    bool openDocument(const QString& path) override {
        opened.push_back(path);
        // A local document only checks that the file loads; no window is made for it.
        CTavionDoc document;
        return document.onOpenDocument(path);
    }
    // Requests to browse a DICOMDIR are ignored here.
    void openDicomDirBrowser(const QString&) override {}
    std::vector<QString> opened;
};

// What the dialog stand-in saw, and what it answers.
struct DialogRecord {
    // Counts the calls of the dialog callback. A refused or failed picture must leave it at zero,
    // because the commands stop before the dialog.
    int runs = 0;
    bool forceMono = false;
    bool compress = false;
    void* preview = nullptr;
    QString caption;
};

class Acquisition : public testing::Test {
protected:
    korva::test::TempDir dir_{"tavion-acquisition"};
    platform::ScriptedUi ui_;
    OpenedDocuments documents_;
    DialogRecord dialog_;
    bool confirmDialog_ = true;
    fs::path output_ = dir_ / "capture.dcm";
    // The dialog callback records the presets the commands put into the model before the dialog
    // runs. It then fills in the study UID, series 2, a rising image number and the output path,
    // and returns confirmDialog_ as OK (true) or Cancel (false).
    AcquisitionCommands commands_{[this](SecCaptureModel& model) {
        ++dialog_.runs;
        dialog_.forceMono = model.forceMono;
        dialog_.compress = model.compress;
        dialog_.preview = model.previewPicture;
        dialog_.caption = model.caption(QString::fromLatin1(kSecCaptureCaption));
        model.studyUid = kStudyUid;
        model.seriesNumber = 2;
        // imageNumber_ is declared after commands_, but it is only read when the callback runs,
        // long after both are initialised. The first picture of a test gets image number 1.
        model.imageNumber = ++imageNumber_;
        model.fileName = QString::fromStdString(output_.string());
        return confirmDialog_;
    }};
    int imageNumber_ = 0;

    // The output file is removed first so that a test expecting no file can rely on fs::exists.
    void SetUp() override {
        setViewerServices(&documents_);
        fs::remove(output_);
    }
    // The services are reset so that nothing reaches this fixture's object after it is destroyed.
    void TearDown() override { setViewerServices(nullptr); }

    // Answers the import dialog with `path` and the filter `type`.
    void chooseImport(const fs::path& path, int type) {
        // Queued for the next file dialog. The type picks the reader, as the case table uses it: 1
        // BMP, 2 GIF, 3 JPEG, 4 TIFF.
        ui_.fileAnswers.push_back({QString::fromStdString(path.string()), type});
    }

    // Only the texts of the shown messages, so a test can compare them all in one expectation;
    // icons are read from ui_.messages directly.
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const auto& message : ui_.messages)
            texts.push_back(message.text);
        return texts;
    }
};

// Greys of one channel of an RGB byte picture.
std::vector<std::uint8_t> firstChannel(const std::vector<std::uint8_t>& rgb) {
    // In ImageMagick's RGB reading of a grey picture R, G and B are equal, so every third byte
    // from 0 gives the single channel a MONOCHROME2 file stores. For example {7,7,7,9,9,9} gives
    // {7,9}.
    std::vector<std::uint8_t> grey;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        grey.push_back(rgb[i]);
    return grey;
}

TEST_F(Acquisition, ImportsEachKindOfEachFormatByTheChosenReader) {
    // A 16x16 ramp: pixel (i,j) gets (j*16+i)/255 of full scale, which at depth 8 is the level
    // j*16+i. The 256 pixels therefore take each grey level from 0 to 255 once.
    const std::vector<std::string> greys = {"-size",       "16x16", "xc:",    "-fx", "(j*16+i)/255",
                                            "-colorspace", "Gray",  "-depth", "8"};
    // A seeded fractal, so the same colours are written on every run.
    const std::vector<std::string> plasma = {"-size",  "20x10", "plasma:fractal", "-seed", "3",
                                             "-depth", "8"};
    // Mono expects a MONOCHROME2 file and Rgb an RGB file. Refused expects only the 256-colour
    // message, with no dialog, no file and nothing opened.
    enum Outcome { Mono, Rgb, Refused };
    struct Case {
        std::string file;
        int type;
        std::vector<std::string> source;
        std::vector<std::string> options;
        Outcome outcome;
        bool presetMono; // the grey-ramp rule of the first picture
        int tolerance;   // largest pixel difference to ImageMagick's reading
    };
    const std::vector<Case> cases = {
        {"grey.bmp", 1, greys, {"-type", "Palette"}, Mono, true, 0},
        {"palette.bmp", 1, plasma, {"-colors", "100", "-type", "Palette"}, Rgb, false, 0},
        {"rgb.bmp", 1, plasma, {"-type", "TrueColor"}, Rgb, false, 0},
        {"c16.bmp", 1, plasma, {"-colors", "16", "-type", "Palette"}, Refused, false, 0},
        // GIF keeps only the greys it uses: a grey table shorter than 256 entries does not
        // preset the box, and the library still writes grey.
        {"grey.gif", 2, greys, {"-type", "Palette"}, Mono, false, 0},
        {"palette.gif", 2, plasma, {"-colors", "100", "-type", "Palette"}, Rgb, false, 0},
        {"rgb.gif", 2, plasma, {"-type", "TrueColor"}, Rgb, false, 0},
        // A 16-colour GIF reads as an 8-bit picture, which is accepted.
        {"c16.gif", 2, plasma, {"-colors", "16", "-type", "Palette"}, Rgb, false, 0},
        {"grey.jpg", 3, greys, {"-type", "Grayscale"}, Mono, true, 2},
        {"palette.jpg", 3, plasma, {"-colors", "100", "-type", "Palette"}, Rgb, false, 2},
        {"rgb.jpg", 3, plasma, {"-type", "TrueColor"}, Rgb, false, 2},
        {"c16.jpg", 3, plasma, {"-colors", "16", "-type", "Palette"}, Rgb, false, 2},
        {"grey.tif", 4, greys, {"-type", "Grayscale"}, Mono, true, 0},
        // The TIFF reader takes the low byte of each 16-bit colour map value where ImageMagick
        // rounds; a 16-colour TIFF reads as an 8-bit picture.
        {"palette.tif", 4, plasma, {"-colors", "100", "-type", "Palette"}, Rgb, false, 1},
        {"rgb.tif", 4, plasma, {"-type", "TrueColor"}, Rgb, false, 0},
        {"c16.tif", 4, plasma, {"-colors", "16", "-type", "Palette"}, Rgb, false, 1},
    };
    // Each case writes its picture, clears what the previous case left behind (messages, opened
    // paths, the dialog record, the output file), imports the picture and checks the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path picture = dir_ / c.file;
        // The arguments run source first, then options, then the output path, the order magick
        // reads them.
        std::vector<std::string> args = c.source;
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(picture.string());
        ASSERT_EQ(magick(args).exitCode, 0);
        ui_.messages.clear();
        documents_.opened.clear();
        dialog_ = {};
        fs::remove(output_);

        chooseImport(picture, c.type);
        // The command counts as handled even when the picture is refused, so the outcome is read
        // from the messages, the dialog record and the file.
        ASSERT_TRUE(commands_.onCommand(CmdImport));
        if (c.outcome == Refused) {
            // In this table only the 16-colour BMP is refused; the GIF, JPEG and TIFF versions
            // read as 8-bit or true-colour pictures.
            EXPECT_EQ(messages(), std::vector<QString>{kTextOnly256Colors});
            EXPECT_EQ(dialog_.runs, 0);
            EXPECT_TRUE(documents_.opened.empty());
            EXPECT_FALSE(fs::exists(output_));
            continue;
        }
        EXPECT_TRUE(messages().empty());
        ASSERT_EQ(dialog_.runs, 1);
        // The mono preset is the one the commands chose before the dialog ran, so it shows their
        // reading of the first picture's colour table.
        EXPECT_EQ(dialog_.forceMono, c.presetMono);
        EXPECT_FALSE(dialog_.compress);
        ASSERT_EQ(documents_.opened,
                  std::vector<QString>{QString::fromStdString(output_.string())});
        // An empty error list from dciodvfy means the written file passed its checks.
        EXPECT_EQ(dciodvfyErrors(output_), std::vector<std::string>{});
        const auto reading = readWithPydicom(output_);
        EXPECT_EQ(reading.attributes.at("PhotometricInterpretation"),
                  c.outcome == Mono ? "MONOCHROME2" : "RGB");
        // The reference is ImageMagick's own reading of the source file. The tolerance covers JPEG
        // decoding (2) and the TIFF colour map's low-byte reading (1).
        const std::vector<std::uint8_t> shown = gravon::test::magickRgb(picture);
        const std::vector<std::uint8_t> expected = c.outcome == Mono ? firstChannel(shown) : shown;
        EXPECT_LE(gravon::test::largestDifference(reading.pixels, expected), c.tolerance);
        KVT_DicomImage image;
        // The viewer's image library must also load the written file.
        EXPECT_EQ(image.LoadFrom(output_.string().c_str()), 1);
    }
}

TEST_F(Acquisition, TheImportDialogStartsOnTheStoredTypeAndRemembersTheChoice) {
    // With 7 stored, the dialog still opens on filter index 1. Cancelling leaves the stored 7 as
    // it was.
    profile().writeInt(kSettingsSection, "LastImportFormat", 7);
    profile().writeString(kSettingsSection, "LastImportDir", QString::fromStdString(dir_.path()));
    // No answer is queued, so the file dialog is cancelled; the command is still reported as
    // handled.
    ASSERT_TRUE(commands_.onCommand(CmdImport)); // cancelled
    ASSERT_EQ(ui_.fileRequests.size(), 1u);
    const platform::FileDialogRequest& request = ui_.fileRequests[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Import from...");
    EXPECT_EQ(request.filter, kImportFilter);
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.directory, QString::fromStdString(dir_.path()));
    EXPECT_EQ(profile().readInt(kSettingsSection, "LastImportFormat", 0), 7);

    // A BMP file read as GIF, because the GIF type was chosen.
    const fs::path bmp = dir_ / "sub" / "really-a-bitmap.gif";
    // The file goes in a subdirectory so the test can see the stored import directory follow the
    // chosen file.
    fs::create_directory(bmp.parent_path());
    ASSERT_EQ(
        magick({"-size", "8x8", "xc:red", "-type", "TrueColor", "BMP3:" + bmp.string()}).exitCode,
        0);
    // Filter 2 picks the GIF reader for BMP data, so reading fails with a warning before the
    // dialog. The chosen type and directory are stored all the same.
    chooseImport(bmp, 2);
    commands_.onCommand(CmdImport);
    ASSERT_EQ(messages(), std::vector<QString>{kTextNotValidImage});
    EXPECT_EQ(ui_.messages[0].icon, platform::Icon::Warning);
    EXPECT_EQ(dialog_.runs, 0);
    EXPECT_TRUE(documents_.opened.empty());
    EXPECT_EQ(profile().readInt(kSettingsSection, "LastImportFormat", 0), 2);
    EXPECT_EQ(profile().readString(kSettingsSection, "LastImportDir", {}),
              QString::fromStdString(bmp.parent_path().string()));

    // The next import starts there, on GIF.
    commands_.onCommand(CmdImport);
    // The next dialog starts on the type and directory stored by the failed import.
    EXPECT_EQ(ui_.fileRequests.back().filterIndex, 2);
    EXPECT_EQ(ui_.fileRequests.back().directory,
              QString::fromStdString(bmp.parent_path().string()));
}

TEST_F(Acquisition, PresetsFollowTheFirstPictureAndTheCount) {
    // A full grey table: entry i has the same value i in its red, green and blue bytes. For
    // example, entry 5 is 0x050505.
    std::vector<std::uint32_t> ramp;
    for (std::uint32_t i = 0; i < 256; ++i)
        ramp.push_back(i << 16 | i << 8 | i);
    std::vector<std::uint32_t> oneColoured = ramp;
    // Only entry 200 stops being grey, which is enough to turn off the mono preset.
    oneColoured[200] = 0xC80000;
    const std::vector<std::uint32_t> pixels = gravon::test::patternPixels(8, 6, 256);
    Block grey = gravon::test::makeDib(8, 6, 8, ramp, pixels);
    Block coloured = gravon::test::makeDib(8, 6, 8, oneColoured, pixels);
    struct Case {
        const char* name;
        std::vector<void*> pictures;
        bool forceMono;
        bool compress;
    };
    // A grey ramp presets forceMono, and a single coloured entry does not. Several pictures preset
    // compression, and the mono preset follows the first picture, which is the coloured one here.
    const std::vector<Case> cases = {
        {"grey ramp", {grey.get()}, true, false},
        {"one coloured entry", {coloured.get()}, false, false},
        {"several pictures", {coloured.get(), grey.get()}, false, true},
    };
    // Every dialog is cancelled, so makeDicomFile returns nullopt and only the presets are
    // checked.
    confirmDialog_ = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<void*> pictures = c.pictures;
        EXPECT_EQ(commands_.makeDicomFile(pictures.data(), int(pictures.size())), std::nullopt);
        EXPECT_EQ(dialog_.forceMono, c.forceMono);
        EXPECT_EQ(dialog_.compress, c.compress);
        // The preview is the first picture passed in, compared by pointer.
        EXPECT_EQ(dialog_.preview, c.pictures[0]);
        EXPECT_EQ(dialog_.caption, "Set your Secondary Capture Parameters []");
    }
    EXPECT_TRUE(messages().empty()); // a cancelled dialog says nothing
    EXPECT_FALSE(fs::exists(output_));
}

TEST_F(Acquisition, SeveralPicturesBecomeOneCineFileAndCompressionGivesJpeg) {
    std::vector<Block> frames;
    std::vector<void*> pictures;
    // Three 32x24 true-colour frames. Red rises with x (x*8) and green with y (y*10); blue is 0,
    // 80 and 160, so each frame differs.
    for (unsigned i = 0; i < 3; ++i) {
        std::vector<std::uint32_t> colours;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                colours.push_back(std::uint32_t(x * 8) << 16 | std::uint32_t(y * 10) << 8 | i * 80);
        // True-colour frames have no colour table.
        frames.push_back(gravon::test::makeDib(32, 24, 24, {}, colours));
        pictures.push_back(frames.back().get());
    }
    // confirmDialog_ is true here, so the callback's path is written and returned.
    const std::optional<QString> written = commands_.makeDicomFile(pictures.data(), 3);
    ASSERT_EQ(written, QString::fromStdString(output_.string()));
    // More than one picture presets compression, and the file is written as JPEG baseline.
    EXPECT_TRUE(dialog_.compress);
    EXPECT_EQ(dciodvfyErrors(output_), std::vector<std::string>{});
    const auto reading = readWithPydicom(output_, false);
    EXPECT_EQ(reading.attributes.at("SOPClassUID"), calder::test::kMultiFrameTrueColour);
    EXPECT_EQ(reading.attributes.at("NumberOfFrames"), "3");
    EXPECT_EQ(reading.attributes.at("TransferSyntaxUID"), calder::test::kJpegBaseline);
    // The series number 2 and image number 1 come from the dialog callback.
    EXPECT_EQ(reading.attributes.at("SeriesInstanceUID"), std::string(kStudyUid) + ".2");
    EXPECT_EQ(reading.attributes.at("SOPInstanceUID"), std::string(kStudyUid) + ".2.1");

    KVT_DicomImage image;
    ASSERT_EQ(image.LoadFrom(output_.string().c_str()), 1);
    EXPECT_EQ(image.GetNumber(), 3);
    // A positive frame time gives cine playback its rate.
    EXPECT_GT(image.GetFrameTime(), 0.0);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NE(image.GetHDib(frame), nullptr);
    // The viewer plays it as a cine loop.
    CTavionDoc document;
    ASSERT_TRUE(document.onOpenDocument(QString::fromStdString(output_.string())));
    CTavionView view(&document);
    EXPECT_TRUE(view.commandState(CmdMovie)->enabled);
    QSignalSpy shown(&view, &CTavionView::currentFrameChanged);
    // Playback runs until at least four frame changes are seen, or until 2 s pass without one. The
    // second CmdMovie stops it.
    view.onCommand(CmdMovie);
    while (shown.size() < 4 && shown.wait(2000)) {
    }
    view.onCommand(CmdMovie);
    std::set<int> played;
    for (const QList<QVariant>& signal : shown)
        played.insert(signal.at(0).toInt());
    // A set, so the order and repeats of the shown frames do not matter.
    EXPECT_EQ(played, (std::set<int>{0, 1, 2}));
}

TEST_F(Acquisition, PasteAndCaptureFollowWhatIsThere) {
    // Qt's clipboard takes ownership of the mime data passed to it.
    auto* text = new QMimeData;
    text->setText("text only");
    QGuiApplication::clipboard()->setMimeData(text);
    // With only text on the clipboard, paste is off while the other acquisition commands stay on.
    // CmdOpen is not one of these commands, so it gets no state at all.
    EXPECT_FALSE(commands_.commandState(CmdPasteAsNewDataset)->enabled);
    EXPECT_TRUE(commands_.commandState(CmdImport)->enabled);
    EXPECT_TRUE(commands_.commandState(CmdSelectSource)->enabled);
    EXPECT_TRUE(commands_.commandState(CmdAcquire)->enabled);
    EXPECT_EQ(commands_.commandState(CmdOpen), std::nullopt);

    // A 9x5 picture of one colour: the pasted file must hold 9*5*3 = 135 bytes, starting with 10,
    // 120, 230.
    QImage picture(9, 5, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 230));
    auto* image = new QMimeData;
    image->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_TRUE(commands_.commandState(CmdPasteAsNewDataset)->enabled);
    // Pasting goes through the dialog callback, so the file is written to output_.
    ASSERT_TRUE(commands_.onCommand(CmdPasteAsNewDataset));
    ASSERT_EQ(documents_.opened.size(), 1u);
    const auto reading = readWithPydicom(output_);
    EXPECT_EQ(reading.pixels.size(), 9u * 5u * 3u);
    EXPECT_EQ((std::vector<std::uint8_t>(reading.pixels.begin(), reading.pixels.begin() + 3)),
              (std::vector<std::uint8_t>{10, 120, 230}));

    // No frame grabber here: Capture is off and, run anyway, opens nothing.
    EXPECT_FALSE(commands_.commandState(CmdCapture)->enabled);
    documents_.opened.clear();
    ui_.messages.clear();
    // Capture is run anyway, even though its state reports it off.
    commands_.onCommand(CmdCapture);
    EXPECT_EQ(messages(), std::vector<QString>{"No frame grabber was found."});
    EXPECT_TRUE(documents_.opened.empty());
}

TEST_F(Acquisition, AFailedDicomStepOpensNothing) {
    // A 1x1 true-colour block whose header is then set to zero width and height, so that it
    // reaches the empty-picture check.
    Block empty(platform::newPackedDib(1, 1, 24, 0));
    {
        // The lock lasts only for the header edit and ends at the closing brace.
        platform::LockedBlock block(empty.get());
        auto* header = reinterpret_cast<platform::BITMAPINFOHEADER*>(block.bytes());
        header->biWidth = 0;
        header->biHeight = 0;
    }
    void* picture = empty.get();
    // The failure comes before the dialog: one message and no file.
    EXPECT_EQ(commands_.makeDicomFile(&picture, 1), std::nullopt);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages[0].text.startsWith("The picture is empty"));
    EXPECT_FALSE(fs::exists(output_));

    ui_.messages.clear();
    picture = reinterpret_cast<void*>(std::uintptr_t{0x1234}); // no block behind it
    EXPECT_EQ(commands_.makeDicomFile(&picture, 1), std::nullopt);
    // A handle that cannot be locked gives kTextCantLockDib.
    EXPECT_EQ(messages(), std::vector<QString>{kTextCantLockDib});
}

TEST_F(Acquisition, TheRealDialogNamesTheFileThatIsWrittenAndOpened) {
    const fs::path picture = dir_ / "photo.jpg";
    ASSERT_EQ(magick({"-size", "64x40", "plasma:fractal", "-seed", "8", picture.string()}).exitCode,
              0);
    chooseImport(picture, 3);
    // Emptied first, so the last check shows that this run stored the written path.
    profile().writeString(kSettingsSection, "LastExportedFile", "");
    bool seen = false;
    // The dialog runs modally: fill it in once it shows, then press OK.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CSecCaptureDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        dialog->findChild<QLineEdit*>("id1059")->setText(QString::fromStdString(output_.string()));
        dialog->findChild<QLineEdit*>("id140")->setText(kStudyUid);
        dialog->findChild<QLineEdit*>("id132")->setText("PHOTO^Plasma");
        // A screenshot is saved only when KORVA_SCREENSHOT_DIR is set.
        if (const QString shots = qEnvironmentVariable("KORVA_SCREENSHOT_DIR"); !shots.isEmpty())
            dialog->grab().save(shots + "/tavion32-seccapture-import.png");
        dialog->accept();
    });
    // Built without a callback, so the real CSecCaptureDlg runs instead of the fixture's.
    AcquisitionCommands commands;
    commands.onCommand(CmdImport);
    ASSERT_TRUE(seen);
    EXPECT_EQ(documents_.opened, std::vector<QString>{QString::fromStdString(output_.string())});
    const auto reading = readWithPydicom(output_, false);
    EXPECT_EQ(reading.attributes.at("PatientName"), "PHOTO^Plasma");
    // No series number 2 is filled in here, and the instance UID ends in ".1.1".
    EXPECT_EQ(reading.attributes.at("SOPInstanceUID"), std::string(kStudyUid) + ".1.1");
    EXPECT_EQ(profile().readString(kSettingsSection, "LastExportedFile", {}),
              QString::fromStdString(output_.string()));
}

// SANE reads its configuration directory once per process: this is the only test that scans.
TEST_F(Acquisition, AcquireWritesTheTestScannersPage) {
    const fs::path config = dir_ / "sane";
    fs::create_directory(config);
    // Only the test backend is listed for SANE.
    std::ofstream(config / "dll.conf") << "test\n";
    // One colour device at 8 bits, scanning the colour pattern at a low resolution.
    std::ofstream(config / "test.conf")
        << "number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n"
           "resolution 25\n";
    // Set before any SANE use in the process, because SANE reads this directory only once.
    setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    const fs::path page = dir_ / "page.ppm";
    // scanimage's own page is the reference; the page from the acquire command must match it byte
    // for byte.
    const auto scanned = korva::test::runCommand(
        {"sh", "-c", "scanimage -d test:0 --format=pnm > '" + page.string() + "'"});
    ASSERT_EQ(scanned.exitCode, 0) << scanned.output;
    const std::vector<std::uint8_t> expected = gravon::test::magickRgb(page);

    // The scan goes through the dialog callback into output_.
    ASSERT_TRUE(commands_.onCommand(CmdAcquire));
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(documents_.opened.size(), 1u);
    EXPECT_EQ(dciodvfyErrors(output_), std::vector<std::string>{});
    const auto reading = readWithPydicom(output_);
    EXPECT_EQ(reading.attributes.at("PhotometricInterpretation"), "RGB");
    EXPECT_EQ(reading.pixels, expected);
}

} // namespace
} // namespace tavion
