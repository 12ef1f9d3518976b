// The document: opening with its log lines and texts, the stored window, presets, the dump,
// the image information and Save, on real files.
#include "viewerfixtures.h"

#include "viewer/browsers/windowpresets.h"
#include "viewer/core/commandids.h"
#include "viewer/core/imageinfodlg.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/viewparams.h"

#include "korva_test_support.h"
#include "platform/ui.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <fstream>
#include <gtest/gtest.h>

namespace tavion {
namespace {

using test::TestImage;
using test::writeGreyImage;

class DocumentTest : public testing::Test {
protected:
    korva::test::TempDir dir{"tavion-doc"};
    platform::ScriptedUi ui;

    std::filesystem::path image(const TestImage& described, const std::string& name = "image.dcm") {
        const auto path = dir / name;
        writeGreyImage(path, described);
        return path;
    }
    static QString q(const std::filesystem::path& path) { return QString::fromStdString(path); }
};

TEST_F(DocumentTest, OpenLogsTheFileAndTakesItsPatientNameAndModality) {
    // The first two fields describe what goes into the written test image; the last two are the
    // texts the document is expected to show.
    struct Case {
        std::optional<std::string> modality;
        std::optional<std::string> patient;
        QString shownModality;
        QString shownPatient;
    };
    const Case cases[] = {
        {"CT", "KORVA^PHANTOM", "CT", "KORVA^PHANTOM"},
        {"CT ", "KORVA^PHANTOM", "CT", "KORVA^PHANTOM"},
        {std::nullopt, std::nullopt, "??", "unknown patient"},
        {"MR", "", "MR", "unknown patient"},
    };
    for (const Case& c : cases) {
        const auto path = image({c.modality, c.patient});
        CTavionDoc document;
        // Stdout is captured before opening so the whole log can be compared exactly.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(document.onOpenDocument(q(path)));
        // The log must be exactly this one line with its newline and nothing else.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading file: " + path.string() + "\n");
        EXPECT_EQ(document.modality(), c.shownModality);
        EXPECT_EQ(document.patientName(), c.shownPatient);
        // The title is the bare file name, while pathName keeps the full path.
        EXPECT_EQ(document.title(), "image.dcm");
        EXPECT_EQ(document.pathName(), q(path));
    }
}

// Four inputs that must fail: a text file, the first 200 bytes of a valid image, a zero-byte file
// and a file that is never created. Each must fail to open, log the start and error lines, and
// leave its bytes untouched.
TEST_F(DocumentTest, BadFilesFailToOpenWithTheErrorLineAndStayUnchanged) {
    const auto text = dir / "notes.dcm";
    { std::ofstream(text) << "not an image at all"; }
    const auto good = image({});
    const std::string whole = test::readBytes(good);
    const auto truncated = dir / "truncated.dcm";
    { std::ofstream(truncated, std::ios::binary) << whole.substr(0, 200); }
    const auto empty = dir / "empty.dcm";
    { std::ofstream{empty}; }
    for (const auto& path : {text, truncated, empty, dir / "missing.dcm"}) {
        const std::string before = test::readBytes(path);
        CTavionDoc document;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(document.onOpenDocument(q(path))) << path;
        // The image library may say why in between.
        const std::string log = testing::internal::GetCapturedStdout();
        // rfind with start position 0 can only match at the beginning, so this is a starts-with
        // check.
        EXPECT_EQ(log.rfind("Loading file: " + path.string() + "\n", 0), 0u) << log;
        // The error line must come last and follow a newline, so any text the library prints in
        // between must end its own line.
        EXPECT_TRUE(log.ends_with("\nERROR Loading file: " + path.string() + "\n")) << log;
        EXPECT_EQ(test::readBytes(path), before);
    }
    // A failed open is only logged to stdout and puts no message in front of the user.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DocumentTest, OpenAppliesTheStoredWindow) {
    const auto path = image({});
    // The window is stored for the path before any document exists, so only opening can bring it
    // back.
    ASSERT_TRUE(saveViewParams(q(path), 300, 1100));
    CTavionDoc document;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(document.onOpenDocument(q(path)));
    // This ends the capture, because the log is not checked here.
    testing::internal::GetCapturedStdout();
    long width = 0, level = 0;
    document.image().GetWindowing(width, level);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(level, 1100);
}

// Tests in this fixture overwrite the shared list returned by windowPresets(). It is copied when
// the fixture is built and written back in the destructor, so later tests see the original list.
class PresetsTest : public DocumentTest {
protected:
    std::vector<WindowPreset> saved = windowPresets();
    ~PresetsTest() override { windowPresets() = saved; }

    // Writes and opens a fresh image in a heap document with its log discarded. The document is
    // heap-allocated so tests can hold several at once.
    std::unique_ptr<CTavionDoc> open(const TestImage& described) {
        auto document = std::make_unique<CTavionDoc>();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(document->onOpenDocument(q(image(described))));
        testing::internal::GetCapturedStdout();
        document->image().GetHDib(0); // painted once, as a view does, so the range is known
        return document;
    }
    // Returns the action texts of a menu. Comparing the counts with and without enabledOnly shows
    // how many entries are disabled.
    static QStringList items(QMenu& menu, bool enabledOnly) {
        QStringList names;
        for (QAction* action : menu.actions())
            if (!enabledOnly || action->isEnabled())
                names << action->text();
        return names;
    }
};

TEST_F(PresetsTest, CtPresetIsShiftedAppliedAndKeptInThePreamble) {
    windowPresets() = builtInPresets();
    // The trailing space does not stop CT presets from matching.
    auto document = open({"CT "});
    ASSERT_TRUE(document->commandState(CmdPresetsPopup)->enabled);
    const auto menu = document->presetsMenu();
    const QStringList names = items(*menu, true);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.front(), "Default");
    // The built-in list holds presets for other modalities, and they must not appear for a CT
    // image.
    EXPECT_FALSE(names.contains("Preset 1")); // an MR preset
    EXPECT_EQ(menu->actions().at(0)->objectName(), "cmd32859");

    int emitted = 0;
    // Counts windowChanged emissions to prove that applying a preset emits it exactly once.
    QObject::connect(document.get(), &CTavionDoc::windowChanged, [&] { ++emitted; });
    // The list is replaced after the menu was built. CmdPresetFirst + 1 picks the second matching
    // entry: "Default" matches through "*", then "Soft" matches CT.
    windowPresets() = {{"*", "Default", 0, 0}, {"CT", "Soft", 400, 40}};
    ASSERT_TRUE(document->onCommand(CmdPresetFirst + 1));
    long width = 0, level = 0;
    document->image().GetWindowing(width, level);
    EXPECT_EQ(width, 400);
    // 1064 = 40 + 1024, because a CT preset level is shifted before it is applied, the same shift
    // presetWindow(400, 40, "CT", ...) gives.
    EXPECT_EQ(level, 1064);
    EXPECT_EQ(emitted, 1);
    const ViewParams stored = loadViewParams(document->pathName());
    EXPECT_TRUE(stored.found);
    EXPECT_EQ(stored.width, 400);
    EXPECT_EQ(stored.level, 1064);
    const std::string bytes = test::readBytes(document->pathName().toStdString());
    // After the window is stored, the four bytes "DICM" still sit at offset 128, so the file still
    // begins as a DICOM Part 10 file.
    EXPECT_EQ(bytes.substr(128, 4), "DICM");
}

TEST_F(PresetsTest, DefaultSpansTheStoredRange) {
    windowPresets() = {{"*", "Default", 0, 0}};
    // The image's range is 0 to 4095, so the Default preset (0, 0) gives width 4095 - 0 = 4095 and
    // level (0 + 4095) / 2 = 2047 in integer division.
    auto document = open({"MR", "P", 64, 48, 1, 0, 4095});
    document->onCommand(CmdPresetFirst);
    long width = 0, level = 0;
    document->image().GetWindowing(width, level);
    EXPECT_EQ(width, 4095);
    EXPECT_EQ(level, 2047);
}

TEST_F(PresetsTest, ElevenMatchingPresetsAreListedButOnlyTenCanBeChosen) {
    windowPresets().clear();
    for (int i = 0; i < 11; ++i)
        windowPresets().push_back({i % 2 ? "*" : "CT", QStringLiteral("P%1").arg(i), 100 + i, 10});
    windowPresets().push_back({"MR", "Other", 1, 1});
    auto document = open({"CT"});
    const auto menu = document->presetsMenu();
    EXPECT_EQ(items(*menu, false).size(), 11);
    EXPECT_EQ(items(*menu, true).size(), 10);
    // The eleventh entry is listed but disabled, because only ten can be chosen.
    EXPECT_FALSE(menu->actions().at(10)->isEnabled());

    // The list shrinks to three after the menu was built. Index 5 then has no preset behind it, so
    // the error is shown and no window is stored for the file.
    windowPresets().resize(3);
    document->applyPreset(5);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Internal Error while locating preset range #3556");
    EXPECT_FALSE(loadViewParams(document->pathName()).found);
}

TEST_F(PresetsTest, PopupNeedsAGreyImageAMatchingPresetAndNoExport) {
    windowPresets() = {{"CT", "Soft", 400, 40}};
    auto unknown = open({std::nullopt});
    // The popup is enabled only while a matching preset exists.
    EXPECT_FALSE(unknown->commandState(CmdPresetsPopup)->enabled); // "??" matches only "*"
    auto ct = open({"CT"});
    EXPECT_TRUE(ct->commandState(CmdPresetsPopup)->enabled);
    // Being busy disables the popup even though a CT preset matches.
    ct->setBusy(true);
    EXPECT_FALSE(ct->commandState(CmdPresetsPopup)->enabled);

    CTavionDoc colour;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(colour.onOpenDocument(q(test::copySample("US/US000001", dir.path()))));
    testing::internal::GetCapturedStdout();
    // The list is replaced after opening. The state is read when commandState is called, so a
    // preset that matches any modality is in force and the colour image still leaves the popup
    // disabled.
    windowPresets() = {{"*", "Default", 0, 0}};
    EXPECT_FALSE(colour.commandState(CmdPresetsPopup)->enabled);
}

TEST_F(DocumentTest, DumpWritesTheListingAndNoLeavesItWithoutViewing) {
    const auto path = image({});
    CTavionDoc document;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(document.onOpenDocument(q(path)));
    testing::internal::GetCapturedStdout();

    const QString textPath = q(dir / "listing.txt");
    // The queued answers script the user's replies. The file dialog yields textPath, then the
    // view-it question gets No, so no viewer is started.
    ui.fileAnswers.push_back({textPath, 1});
    ui.answers.push_back(platform::IDNO);
    document.onCommand(CmdDumpToFile);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    // The dialog is a save dialog. It proposes the image's own name with the .dmp extension in the
    // image's directory.
    EXPECT_FALSE(ui.fileRequests[0].open);
    EXPECT_EQ(ui.fileRequests[0].title, "Select dump file");
    EXPECT_EQ(ui.fileRequests[0].fileName, q(dir / "image.dmp"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Dump Successful in " + textPath + "\nDo you want to view it using NotePad ?");
    // The listing holds the patient name of the default test image, so the dataset itself was
    // written.
    EXPECT_NE(test::readBytes(textPath.toStdString()).find("KORVA^TEST"), std::string::npos);

    // A place that cannot be written.
    ui.fileAnswers.push_back({q(dir / "no-such-dir" / "listing.txt"), 1});
    document.onCommand(CmdDumpToFile);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "Error while dumping Dicom dataset\nDestination disk protected or full ?");
}

TEST_F(DocumentTest, ImageInformationShowsEveryFact) {
    struct Case {
        std::string sample;
        QStringList texts; // 1006, 1007, 1008, 1022, 1005, 1002, 1004
    };
    const Case cases[] = {
        {"US/US000001", {"30", "160x120", "160x120", "24", "RGB", "NO", "NO"}},
        {"JPEG/SC000001", {"1", "256x256", "256x256", "8", "MONOCHROME2", "YES", "YES"}},
        {"JPEGLL/CT000001", {"1", "256x256", "256x256", "16", "MONOCHROME2", "YES", "NO"}},
    };
    for (const Case& c : cases) {
        CTavionDoc document;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(document.onOpenDocument(q(test::copySample(c.sample, dir.path()))));
        testing::internal::GetCapturedStdout();
        // The dialog is built from the facts imageInformation extracts from the image, not from
        // the document.
        CImageInfoDlg dialog(imageInformation(document.image()));
        QStringList shown;
        // Each label is found by the object name "id" followed by the number, in the order of the
        // expected texts.
        for (int id : {1006, 1007, 1008, 1022, 1005, 1002, 1004})
            shown << dialog.findChild<QLabel*>(QStringLiteral("id%1").arg(id))->text();
        EXPECT_EQ(shown, c.texts) << c.sample;
        test::saveScreenshot(dialog, "image-information");
    }
}

// CmdSave is disabled, yet a forced call still returns true (handled), and the file's bytes stay
// the same.
TEST_F(DocumentTest, SaveIsDisabledAndNeverWritesTheFile) {
    const auto path = image({});
    const std::string before = test::readBytes(path);
    CTavionDoc document;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(document.onOpenDocument(q(path)));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(document.commandState(CmdSave)->enabled);
    EXPECT_TRUE(document.onCommand(CmdSave));
    EXPECT_EQ(test::readBytes(path), before);
}

} // namespace
} // namespace tavion
