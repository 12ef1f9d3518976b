// The two browser dialogs offscreen: every control by its number, Update filling the lists,
// Abort during a scan, Open through the viewer, the preview and its failure, and screenshots
// of both browsers on the sample study.
#include "viewer/browsers/browserdialog.h"

#include "browsemodeltest.h"
#include "dicomdirwriter.h"
#include "viewer/browsers/browsercommands.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <fstream>

namespace tavion {
namespace {

using test::BrowseTest;

// Looks up the child widget named "id" plus the control number; a missing control is recorded as a
// non-fatal failure naming the number, and nullptr is returned.
template <typename Widget = QWidget> Widget* control(QWidget& dialog, int id) {
    auto* found = dialog.findChild<Widget*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
}

// Returns the item texts in row order; an empty list gives an empty vector.
std::vector<QString> lines(QListWidget* list) {
    std::vector<QString> texts;
    for (int i = 0; i < list->count(); ++i) {
        texts.push_back(list->item(i)->text());
    }
    return texts;
}

// Screenshots are written only when KORVA_SCREENSHOT_DIR is set and not empty, as
// `<dir>/<name>.png`; the result of the save is not checked, so a failed write does not fail a
// test.
void saveScreenshot(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
}

// Selects the line whose text begins with `prefix`, as a click does.
void clickLine(QListWidget* list, const QString& prefix) {
    // Only the first row whose text starts with the prefix is taken; ClearAndSelect drops any
    // earlier selection, so the list reports a new current row the way a single click does.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(prefix)) {
            list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    // When nothing matches, the failure message lists every line of the list, one per line, to
    // show what was there instead.
    std::string all;
    for (const QString& line : lines(list)) {
        all += "\n" + line.toStdString();
    }
    ADD_FAILURE() << "no line " << prefix.toStdString() << " among" << all;
}

// The scripted user interface, but pumping really handles the window's events.
struct PumpingUi : platform::ScriptedUi {
    // Processing events inside the pump lets a queued timer run while a scan is still in progress,
    // which the abort test needs.
    void pumpMessages(int rounds) override {
        ScriptedUi::pumpMessages(rounds);
        QCoreApplication::processEvents();
    }
};

// Adds nothing to BrowseTest: each test starts with empty disk and DICOMDIR browse states and the
// recording viewer installed.
class BrowserDialogTest : public BrowseTest {};

// writeTree gives nine images (b1, c1, three "a" files, ct1 to ct3, ct-other), so the count label
// moves from "0 image" to "9 images found".
TEST_F(BrowserDialogTest, TheDiskBrowserHasEveryControlAndUpdateFillsItsLists) {
    writeTree();
    CDirBrowserDlg dialog(dir());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QLatin1String("Directory Browser"));
    EXPECT_EQ(control<QLineEdit>(dialog, 1028)->text(), dir());
    // Every control number the dialog must have, including 1 and 2, the accept and cancel buttons.
    for (const int id : {1024, 1025, 1026, 1027, 1028, 1029, 1030, 1032, 1049, 1050, 1051, 1052,
                         1057, 1058, 1, 2}) {
        control(dialog, id);
    }
    EXPECT_TRUE(control<QPushButton>(dialog, 1029)->isDefault());
    EXPECT_EQ(control<QListWidget>(dialog, 1027)->selectionMode(),
              QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(control<QLabel>(dialog, 1057)->text(), QLatin1String("0 image"));

    // The scan runs inside the click, so the lists are already filled on the next line.
    control<QPushButton>(dialog, 1029)->click();
    // Names are shown upper-cased and sorted, and patient C, whose name is empty, is listed as
    // "<Anonymous>".
    EXPECT_EQ(lines(control<QListWidget>(dialog, 1024)),
              (std::vector<QString>{"<Anonymous>", "ALPHA", "BETA"}));
    EXPECT_EQ(control<QLabel>(dialog, 1057)->text(), QLatin1String("9 images found"));
    EXPECT_EQ(control<QPushButton>(dialog, 2)->text(), QLatin1String("Close"));

    clickLine(control<QListWidget>(dialog, 1024), "ALPHA");
    // Patient A has the three studies of modalities mr, CT and Us.
    EXPECT_EQ(control<QListWidget>(dialog, 1025)->count(), 3);
    // Only series 1.2.1 holds three images, so this prefix selects it.
    clickLine(control<QListWidget>(dialog, 1026), "[003 images]");
    QListWidget* images = control<QListWidget>(dialog, 1027);
    // Images are ordered by instance number, so ct1 (number 1) is first even though ct3 was
    // written first; its line holds the number, the padded file name, the photometric
    // interpretation and the frame size.
    EXPECT_EQ(lines(images).front(),
              QLatin1String("[001] ct1                 \t MONOCHROME2 \t 4x4"));
    EXPECT_EQ(control<QLabel>(dialog, 1051)->text(),
              QLatin1String("Selected: ") + dir() + QLatin1String("/ct1"));
    saveScreenshot(dialog, QStringLiteral("browser-disk-tree"));

    // With extended selection this adds the third row (ct3) to ct1, and the status changes from a
    // path to a count.
    images->item(2)->setSelected(true);
    EXPECT_EQ(control<QLabel>(dialog, 1051)->text(), QLatin1String("2 images selected"));
    control<QPushButton>(dialog, 1)->click();
    // Open hands each selected file to the viewer, in list order.
    EXPECT_EQ(viewer_.opened, (std::vector<QString>{dir() + "/ct1", dir() + "/ct3"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The zero-interval timer fires at the first event processing, but acts only once the cancel
// button reads "Abort", that is, while the scan is busy; it then records whether the other
// controls were disabled, aborts, and stops itself.
TEST_F(BrowserDialogTest, AbortDuringAScanKeepsWhatWasFoundAndTheDialogOpen) {
    writeTree();
    PumpingUi pumping;
    CDirBrowserDlg dialog(dir());
    dialog.show();
    QPushButton* cancel = control<QPushButton>(dialog, 2);
    bool disabledWhileBusy = false;
    QTimer abort;
    abort.setInterval(0);
    QObject::connect(&abort, &QTimer::timeout, [&] {
        if (cancel->text() == QLatin1String("Abort")) {
            disabledWhileBusy = !control(dialog, 1029)->isEnabled() &&
                                !control(dialog, 1024)->isEnabled() &&
                                !control(dialog, 1058)->isEnabled();
            cancel->click();
            abort.stop();
        }
    });
    abort.start();
    control<QPushButton>(dialog, 1029)->click();
    EXPECT_TRUE(disabledWhileBusy);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(cancel->text(), QLatin1String("Close"));
    EXPECT_EQ(control<QLabel>(dialog, 1051)->text(), QLatin1String("Ready"));
    // At least one of the nine images was found before the abort, and the abort came before the
    // last one.
    EXPECT_GE(diskBrowseState().imagesFound, 1);
    EXPECT_LT(diskBrowseState().imagesFound, 9);
    EXPECT_TRUE(control(dialog, 1029)->isEnabled());
    // The same button, once it reads "Close" again, rejects and hides the dialog.
    cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BrowserDialogTest, APreviewThatCannotBeLoadedIsReportedByTheDiskBrowserOnly) {
    // The file is listed, then replaced before its preview is drawn.
    test::writeDicomFile(dir_ / "gone", test::imageAttributes("P", "1", "1.1", "1.1.1"));
    CDirBrowserDlg disk(dir());
    // With a single file, the scan leaves that file as the preview path.
    control<QPushButton>(disk, 1029)->click();
    ASSERT_EQ(diskBrowseState().previewPath, dir() + QLatin1String("/gone"));
    std::ofstream(dir_ / "gone") << "junk";
    // Overwriting the file with text and then painting makes the preview load fail, which gives
    // one message and clears the preview path.
    disk.grab();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text,
              QLatin1String("Error loading image from \n\t") + dir() + QLatin1String("/gone"));
    EXPECT_EQ(diskBrowseState().previewPath, QString());

    // A DICOMDIR naming a file that is not there: the preview clears without a word.
    std::filesystem::remove(dir_ / "gone");
    // The image record holds a Referenced File ID and a Referenced SOP Instance UID; its path is
    // built under the DICOMDIR's directory even though no such file exists.
    test::DicomDirRecord image{
        .type = "IMAGE",
        .values = {{0x0004, 0x1500, "CS", "MISSING"}, {0x0004, 0x1511, "UI", "1.2"}}};
    test::DicomDirRecord series{.type = "SERIES", .children = {image}};
    test::DicomDirRecord study{.type = "STUDY", .children = {series}};
    test::DicomDirRecord patient{.type = "PATIENT", .children = {study}};
    ASSERT_TRUE(test::writeDicomDir(dir_ / "DICOMDIR", {patient}));
    CDicomDirBrowserDlg dicomDir(dir());
    control<QPushButton>(dicomDir, 1029)->click();
    ASSERT_EQ(dicomDirBrowseState().previewPath, dir() + QLatin1String("/MISSING"));
    dicomDir.grab();
    QCoreApplication::processEvents();
    // The message count stays at the one left by the disk browser: the DICOMDIR browser adds none.
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(dicomDirBrowseState().previewPath, QString());
}

TEST_F(BrowserDialogTest, BothBrowsersShowTheSampleStudyWithAPreview) {
    const QString sample = QString::fromStdString(korva::test::sampleStudyDir().string());
    for (const bool dicomDir : {false, true}) {
        std::unique_ptr<CBrowserDialog> dialog;
        if (dicomDir) {
            dialog = std::make_unique<CDicomDirBrowserDlg>(sample + u'/');
        } else {
            dialog = std::make_unique<CDirBrowserDlg>(sample);
            // Only the disk browser has checkbox 1050 toggled before its scan.
            control<QCheckBox>(*dialog, 1050)->click();
        }
        dialog->show();
        control<QPushButton>(*dialog, 1029)->click();
        QListWidget* series = control<QListWidget>(*dialog, 1026);
        ASSERT_GT(series->count(), 0);
        // The series of most images: its line sorts last.
        series->setCurrentRow(series->count() - 1, QItemSelectionModel::ClearAndSelect);
        QListWidget* images = control<QListWidget>(*dialog, 1027);
        ASSERT_GT(images->count(), 1);
        // Row 1 is the series' second image.
        images->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        const BrowseState& state = dicomDir ? dicomDirBrowseState() : diskBrowseState();
        EXPECT_FALSE(state.previewPath.isEmpty());
        if (dicomDir) {
            // Each DICOMDIR image line is expected to be exactly 26 characters long.
            EXPECT_EQ(images->item(1)->text().size(), 26) << images->item(1)->text().toStdString();
        }
        saveScreenshot(*dialog, dicomDir ? QStringLiteral("browser-dicomdir-sample")
                                         : QStringLiteral("browser-disk-sample"));
        EXPECT_TRUE(ui_.messages.empty());
        // The preview frame's middle shows the image, not the black background only.
        QWidget* frame = control(*dialog, 1032);
        // Every fourth pixel in each direction is sampled, and those brighter than grey 40 are
        // counted; a 200 x 200 grab, for example, gives 50 x 50 = 2500 samples, of which more than
        // 20 must be lit.
        const QImage picture = frame->grab().toImage();
        int lit = 0;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) {
                lit += qGray(picture.pixel(x, y)) > 40 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 20) << (dicomDir ? "DICOMDIR" : "disk");
        // Closing the dialog here keeps it from being the active window when the next browser
        // opens.
        dialog->reject();
    }
}

TEST_F(BrowserDialogTest, TheCommandsRunTheBrowsersAndKeepTheDirectoryTheyEndWith) {
    BrowserCommands commands;
    // Both browse commands are handled and enabled; CmdOpen is not handled by this object, so its
    // state is empty and onCommand returns false.
    EXPECT_TRUE(commands.commandState(CmdBrowseDisk).value().enabled);
    EXPECT_TRUE(commands.commandState(CmdBrowseDicomDir).value().enabled);
    EXPECT_FALSE(commands.commandState(CmdOpen));
    EXPECT_FALSE(commands.onCommand(CmdOpen));

    const QString section = QString::fromLatin1(kSettingsSection);
    // The object name each command's dialog must carry and the profile key its directory is
    // written to.
    const struct {
        int command;
        const char* objectName;
        const char* setting;
    } cases[] = {{CmdBrowseDisk, "id138", "BrowseDir"}, {CmdBrowseDicomDir, "id154", "DicomDir"}};
    for (const auto& c : cases) {
        const QString chosen = dir() + QStringLiteral("/chosen-") + QString::number(c.command);
        // The dialog runs modally: the user types a directory and cancels.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QLatin1String(c.objectName));
            control<QLineEdit>(*dialog, 1028)->setText(chosen);
            control<QPushButton>(*dialog, 2)->click();
        });
        EXPECT_TRUE(commands.onCommand(c.command));
        EXPECT_EQ(profile().readString(section, c.setting, {}), chosen) << c.setting;
    }
    // Each chosen directory ends in its command's number, so these lines check that each setting
    // went to its own field of appSettings.
    EXPECT_EQ(appSettings().browseDir, dir() + QStringLiteral("/chosen-32801"));
    EXPECT_EQ(appSettings().dicomDir, dir() + QStringLiteral("/chosen-32822"));

    // Open on a file named DICOMDIR starts the DICOMDIR browser in the file's directory.
    for (const char* name : {"DICOMDIR", "dicomdir", "DicomDir"}) {
        // The file name is matched as DICOMDIR in any letter case, and a name with an extension
        // does not match.
        EXPECT_TRUE(isDicomDirPath(dir() + u'/' + QLatin1String(name))) << name;
    }
    EXPECT_FALSE(isDicomDirPath(dir() + QStringLiteral("/DICOMDIR.dcm")));
    QString startedIn;
    // Reads the directory line of the dialog that opens, then cancels; the media directory does
    // not need to exist.
    QTimer::singleShot(0, [&] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        startedIn = control<QLineEdit>(*dialog, 1028)->text();
        control<QPushButton>(*dialog, 2)->click();
    });
    runDicomDirBrowserForFile(dir() + QStringLiteral("/media/dicomdir"));
    EXPECT_EQ(startedIn, dir() + QStringLiteral("/media"));
    EXPECT_EQ(dicomDirBrowseState().imagesFound, 0); // nothing is read before "&Update"
}

} // namespace
} // namespace tavion
