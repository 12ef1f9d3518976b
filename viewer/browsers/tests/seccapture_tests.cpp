// The secondary capture dialog (147): its values between exports, its caption, "...", the
// same-file question, and the thin window wired to the model by control number.
#include "viewer/browsers/seccapturedlg.h"
#include "viewer/browsers/seccapturemodel.h"

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "profile_fixture.h"
#include "widget_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tavion::test {
namespace {

// Each test gets the fixture's empty profile and scripted UI, so every model below starts from the
// stored defaults and no real message box or file dialog opens.
class SecCapture : public ProfileTest {};

TEST_F(SecCapture, FirstUseProposesTheDefaults) {
    const SecCaptureModel model(profile());
    EXPECT_EQ(model.captionNote, "");
    EXPECT_EQ(model.previewPicture, nullptr);
    EXPECT_TRUE(model.male);
    EXPECT_EQ(model.lastExport, "");
    EXPECT_EQ(model.modality, "OT");
    EXPECT_EQ(model.birthDate, "00000000");
    EXPECT_EQ(model.patientId, "PATID");
    EXPECT_EQ(model.imageNumber, 1);
    EXPECT_EQ(model.seriesNumber, 1);
    EXPECT_EQ(model.patientName, "");
    EXPECT_EQ(model.studyUid, "1.2.8559");
    EXPECT_FALSE(model.forceMono);
    EXPECT_EQ(model.fileName, "");
    EXPECT_FALSE(model.compress);
    // Both UIDs are built from the study UID: the series UID adds the series number (1.2.8559 +
    // .1), and the image UID adds the image number after that (.1.1).
    EXPECT_EQ(model.seriesUid(), "1.2.8559.1");
    EXPECT_EQ(model.imageUid(), "1.2.8559.1.1");
    // An empty caption note still leaves the brackets, so the caption ends in "[]".
    EXPECT_EQ(model.caption(kSecCaptureCaption), "Set your Secondary Capture Parameters []");
}

TEST_F(SecCapture, OkAsksAboutTheSameFileAndWritesEveryValueOtherwise) {
    SecCaptureModel first(profile());
    first.captionNote = "Import";
    EXPECT_EQ(first.caption(kSecCaptureCaption), "Set your Secondary Capture Parameters [Import]");
    // First use: an empty name equals the empty last export, so the question comes; Yes keeps
    // the dialog open and writes nothing.
    ui_.answers = {platform::IDYES};
    // keepOpenAfterOk returns true when the user answers Yes, and the reread profile below shows
    // that no value was saved in that case.
    EXPECT_TRUE(first.keepOpenAfterOk(profile()));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, kTextSameFileQuestion);
    EXPECT_EQ(ui_.messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(ui_.messages[0].icon, platform::Icon::Question);
    EXPECT_EQ(reread().readString("Settings", "LastPatientsId", "unset"), "unset");

    first.patientName = "DOE^Jane";
    first.birthDate = "19610214";
    first.patientId = "ID7";
    first.male = false;
    first.studyUid = "1.2.999.5.71.3.9.9.5";
    first.seriesNumber = 4;
    first.imageNumber = 9;
    first.modality = "US";
    first.forceMono = true;
    first.compress = true;
    first.fileName = "/tmp/export.dcm";
    ui_.messages.clear();
    // Now the file name differs from the last export, so no question is asked, false lets the
    // dialog close, and every value is written.
    EXPECT_FALSE(first.keepOpenAfterOk(profile()));
    EXPECT_TRUE(ui_.messages.empty());

    // The next dialog proposes the same values, the same file, and asks again; No goes on.
    const platform::Profile settings = reread();
    SecCaptureModel second(settings);
    EXPECT_EQ(second.patientName, "DOE^Jane");
    EXPECT_EQ(second.birthDate, "19610214");
    EXPECT_EQ(second.patientId, "ID7");
    EXPECT_FALSE(second.male);
    EXPECT_EQ(second.studyUid, "1.2.999.5.71.3.9.9.5");
    EXPECT_EQ(second.seriesNumber, 4);
    EXPECT_EQ(second.imageNumber, 9);
    EXPECT_EQ(second.modality, "US");
    EXPECT_TRUE(second.forceMono);
    EXPECT_TRUE(second.compress);
    EXPECT_EQ(second.lastExport, "/tmp/export.dcm");
    EXPECT_EQ(second.fileName, "/tmp/export.dcm");
    // The image UID joins the study UID, series number 4 and image number 9, so
    // 1.2.999.5.71.3.9.9.5 becomes 1.2.999.5.71.3.9.9.5.4.9.
    EXPECT_EQ(second.imageUid(), "1.2.999.5.71.3.9.9.5.4.9");
    ui_.answers = {platform::IDNO};
    EXPECT_FALSE(second.keepOpenAfterOk(profile()));
    // Exactly one message, the question answered No; the list held none after the clear before the
    // first save.
    EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(SecCapture, BrowseAsksForADcmFileProposingTheCurrentName) {
    SecCaptureModel model(profile());
    model.fileName = "proposed.dcm";
    // No file answer is scripted yet, so the dialog counts as cancelled: the call returns false
    // and the proposed name is kept.
    EXPECT_FALSE(model.chooseFile()); // cancelled
    EXPECT_EQ(model.fileName, "proposed.dcm");
    ui_.fileAnswers.push_back({"/data/chosen.dcm", 1});
    EXPECT_TRUE(model.chooseFile());
    EXPECT_EQ(model.fileName, "/data/chosen.dcm");
    // Both calls, cancelled or not, send a request. The first shows how the proposal is made: a
    // save dialog, a tab-separated filter pair, filter index 1, no directory and the current name.
    ASSERT_EQ(ui_.fileRequests.size(), 2u);
    const platform::FileDialogRequest& request = ui_.fileRequests[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, "Save dataset file in...");
    EXPECT_EQ(request.filter, "Destination file *.dcm\t*.dcm\t");
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.directory, "");
    EXPECT_EQ(request.fileName, "proposed.dcm");
}

TEST_F(SecCapture, DialogShowsTheValuesAndKeepsItsEditsWhenOkIsAnError) {
    // A wide picture, so that the fitted preview leaves black bands above and below it.
    std::vector<std::uint32_t> pixels(80 * 20, 0x20C040);
    // An 80 by 20 picture at 24 bits with every pixel 0x20C040, the colour checked in the
    // preview's centre below.
    gravon::test::Block picture = gravon::test::makeDib(80, 20, 24, {}, pixels);
    SecCaptureModel model(profile());
    model.previewPicture = picture.get();
    model.captionNote = "Clipboard";
    model.compress = true;
    CSecCaptureDlg dialog(model, profile());
    // The dialog and its controls are named "id" plus their number, which is what control() looks
    // up.
    EXPECT_EQ(dialog.objectName(), "id147");
    EXPECT_EQ(dialog.windowTitle(), "Set your Secondary Capture Parameters [Clipboard]");
    // Going by the values shown, 138 holds the patient ID, 135 the modality, and 1081 the compress
    // flag set on the model above.
    EXPECT_EQ(control<QLineEdit>(&dialog, 138)->text(), "PATID");
    EXPECT_EQ(control<QLineEdit>(&dialog, 133)->text(), "00000000");
    EXPECT_EQ(control<QLineEdit>(&dialog, 140)->text(), "1.2.8559");
    EXPECT_EQ(control<QLineEdit>(&dialog, 135)->text(), "OT");
    EXPECT_EQ(control<QLineEdit>(&dialog, 141)->text(), "1");
    EXPECT_EQ(control<QLineEdit>(&dialog, 139)->text(), "1");
    EXPECT_TRUE(control<QCheckBox>(&dialog, 136)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(&dialog, 144)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&dialog, 1081)->isChecked());
    EXPECT_EQ(control<QLineEdit>(&dialog, 1059)->text(), "");
    EXPECT_EQ(control<QLabel>(&dialog, 145)->text(), "");
    ASSERT_NE(control<QPushButton>(&dialog, 1060), nullptr);

    control<QLineEdit>(&dialog, 132)->setText("ROE^Richard");
    control<QLineEdit>(&dialog, 141)->setText("two");
    dialog.show();
    // Series number "two" (control 141) is not an integer, so accept shows the error and leaves
    // the dialog open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Please enter an integer.");

    // The file name is still the (empty) last export: Yes keeps the dialog and the edits.
    control<QLineEdit>(&dialog, 141)->setText("2");
    ui_.answers = {platform::IDYES};
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ui_.messages.back().text, kTextSameFileQuestion);
    EXPECT_EQ(control<QLineEdit>(&dialog, 132)->text(), "ROE^Richard");
    // Still unset, so the Yes answer saved nothing, though the edited name stays in its control.
    EXPECT_EQ(reread().readString("Settings", "LastPatientsName", "unset"), "unset");

    ui_.fileAnswers.push_back({"/data/new.dcm", 1});
    // The "..." button (1060) runs the file choice and writes the chosen name into control 1059.
    control<QPushButton>(&dialog, 1060)->click();
    EXPECT_EQ(control<QLineEdit>(&dialog, 1059)->text(), "/data/new.dcm");

    const QImage shot = dialog.grab().toImage();
    saveScreenshot(&dialog, "seccapture-147");
    auto* preview = control<QWidget>(&dialog, 1062);
    const QPoint origin = preview->mapTo(&dialog, QPoint(0, 0));
    const QPoint centre = origin + preview->rect().center();
    // Masking with 0xFFFFFF drops alpha. The centre of preview 1062 shows the picture's colour,
    // while three pixels below its top edge, at mid-width, lies the black band left by fitting a
    // wide picture.
    EXPECT_EQ(shot.pixelColor(centre).rgb() & 0xFFFFFF, 0x20C040u);
    EXPECT_EQ(shot.pixelColor(origin + QPoint(preview->width() / 2, 3)).rgb() & 0xFFFFFF, 0u);

    // The file name now differs from the empty last export, so no question comes and the dialog is
    // accepted with every edit saved.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const platform::Profile settings = reread();
    EXPECT_EQ(settings.readString("Settings", "LastPatientsName", {}), "ROE^Richard");
    EXPECT_EQ(settings.readInt("Settings", "LastSeriesNumber", 0), 2);
    // The compress flag is stored as the integer 1.
    EXPECT_EQ(settings.readInt("Settings", "LastBCompress", 0), 1);
    EXPECT_EQ(settings.readString("Settings", "LastExportedFile", {}), "/data/new.dcm");
}

} // namespace
} // namespace tavion::test
