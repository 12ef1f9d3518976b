// The real dialogs offscreen against Orthanc: Update fills the owner-drawn study list, Retrieve
// Series moves image after image with the status line counting, "Abort" stops before the next
// image, dialog 129 enables its patient filters with the model, and the exported dialog
// function shows the peers of its strings.
#include "dialogfixture.h"

#include "queryretrieve/dialogs/verification.h"

#include "platform/ui.h"
#include "queryretrieve/dialogs/parametersdialog.h"
#include "queryretrieve/dialogs/querydialog.h"
#include "queryretrieve/dialogs/rowdelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstring>

using namespace fendra::test;
using fendra::dialogs::QueryDialog;
using fendra::dialogs::QueryDialogModel;

namespace {

// A scripted UI that really handles pending events, as the dialog's loops rely on, and lets
// the test act between two rounds.
class PumpingUi : public platform::ScriptedUi {
public:
    // The scripted pump runs first, then each round really processes pending Qt events, so timers
    // and clicks queued while a dialog loop runs take effect before betweenRounds looks at the
    // widgets.
    void pumpMessages(int rounds) override {
        ScriptedUi::pumpMessages(rounds);
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
        if (betweenRounds)
            betweenRounds();
    }
    // Called after every pump; tests set it to watch or act and reset it to nullptr when done.
    std::function<void()> betweenRounds;
};

// Does nothing unless KORVA_SCREENSHOT_DIR is set; then saves the widget as <name>.png in that
// directory.
void saveScreenshot(QWidget& widget, const char* name) {
    if (const char* dir = std::getenv("KORVA_SCREENSHOT_DIR"))
        widget.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Finds a dialog control by the object name id<number>; gives nullptr when no child of that type
// has it.
template <typename Widget> Widget* control(QWidget& dialog, int id) {
    return dialog.findChild<Widget*>(QStringLiteral("id%1").arg(id));
}

int rowCount(QListView* list) {
    return list->model()->rowCount();
}

QVariant rowData(QListView* list, int row, int role = Qt::DisplayRole) {
    return list->model()->index(row, 0).data(role);
}

void setCurrentRow(QListView* list, int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Grabs only the row's rectangle from the viewport and looks for one pixel of exactly the colour,
// so the list must be shown and a blended shade does not count.
bool rowHasColour(QListView* list, int row, const QColor& colour) {
    const QImage image =
        list->viewport()->grab(list->visualRect(list->model()->index(row, 0))).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour)
                return true;
    return false;
}

class QueryDialogWidget : public testing::Test {
protected:
    // One QApplication and one archive serve every test in the suite, so a test that retrieves
    // clears the destination first.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "fendra32_widget_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
        archive_ = new DialogArchive;
    }
    static void TearDownTestSuite() {
        // The archive goes before the application that was created ahead of it.
        delete archive_;
        delete application_;
    }
    // Each test stops here when the archive never became ready.
    void SetUp() override { ASSERT_TRUE(archive_->ready()); }

    // Queries go to the archive's own port under ORTHANCQR, and moves name the destination AE
    // title at the provider's port.
    std::unique_ptr<QueryDialogModel> makeModel() {
        return std::make_unique<QueryDialogModel>(
            "KORVAQR",
            std::vector<DicomPeer>{namedPeer("Archive", "ORTHANCQR", archive_->peer().port)},
            std::vector<DicomPeer>{
                namedPeer("Workstation", kDialogDestinationAE, archive_->destination().port())},
            fendra::dialogs::networkClientVerifier());
    }

    static QApplication* application_;
    static DialogArchive* archive_;
    TemporarySettings settings_;
    PumpingUi ui_;
};

QApplication* QueryDialogWidget::application_ = nullptr;
DialogArchive* QueryDialogWidget::archive_ = nullptr;

TEST_F(QueryDialogWidget, UpdateFillsTheStudyListDrawnByPatientSex) {
    const auto model = makeModel();
    QueryDialog dialog(*model);
    dialog.show();
    auto* studies = control<QListView>(dialog, 1001);
    ASSERT_NE(studies, nullptr);
    EXPECT_EQ(rowCount(studies), 0); // nothing is asked before Update
    control<QPushButton>(dialog, 1063)->click();
    ASSERT_EQ(rowCount(studies), 4);
    EXPECT_EQ(control<QLabel>(dialog, 1065)->text(), "Ready");
    // After Update the series and image lists already hold one row each, so the first study is
    // selected without a click.
    EXPECT_EQ(rowCount(control<QListView>(dialog, 1026)), 1);
    EXPECT_EQ(rowCount(control<QListView>(dialog, 1027)), 1);
    saveScreenshot(dialog, "fendra32-query-dialog");

    // Row 0: today's study of SMITH ANNA (F), selected; row 2: DOE JANE (O); row 3: doe jane (f).
    EXPECT_EQ(studies->visualRect(studies->model()->index(1, 0)).height(), 16);
    EXPECT_EQ(rowData(studies, 2, fendra::dialogs::kCellsRole).toStringList(),
              (QStringList{"DOE JANE", "Birthdate: ?", "Date: 02/09/99", "KNEE"}));
    // Each row is checked for a colour in its drawing; row 3, with a lowercase sex, must not show
    // row 1's colour.
    EXPECT_TRUE(rowHasColour(studies, 0, QColor(192, 0, 128)));
    EXPECT_TRUE(rowHasColour(studies, 1, QColor(0, 0, 128)));
    EXPECT_TRUE(rowHasColour(studies, 2, QColor(64, 64, 64)));
    EXPECT_TRUE(rowHasColour(studies, 3, QColor(255, 0, 192)));
    EXPECT_FALSE(rowHasColour(studies, 3, QColor(0, 0, 128)));
    EXPECT_EQ(rowData(control<QListView>(dialog, 1027), 0).toString(), "Image 001");
}

TEST_F(QueryDialogWidget, RetrieveSeriesCountsImagesAndAbortStopsBeforeTheNextOne) {
    const auto model = makeModel();
    QueryDialog dialog(*model);
    dialog.show();
    control<QPushButton>(dialog, 1063)->click();
    auto* studies = control<QListView>(dialog, 1001);
    setCurrentRow(studies, 1); // DOE JOHN
    auto* series = control<QListView>(dialog, 1026);
    // If several rows read [CT], the last one becomes current.
    for (int row = 0; row < rowCount(series); ++row)
        if (rowData(series, row).toString() == "[CT]")
            setCurrentRow(series, row);
    ASSERT_EQ(rowCount(control<QListView>(dialog, 1027)), 3);

    auto* status = control<QLabel>(dialog, 1065);
    auto* close = control<QPushButton>(dialog, 2);
    std::vector<std::string> seen;
    std::vector<std::string> closeTexts;
    // Records the status text only when it changes, with the close button's text at that moment,
    // so each state appears once however many rounds it lasts.
    ui_.betweenRounds = [&] {
        if (seen.empty() || seen.back() != status->text().toStdString()) {
            seen.push_back(status->text().toStdString());
            closeTexts.push_back(close->text().toStdString());
        }
    };
    archive_->destination().clear();
    control<QPushButton>(dialog, 1007)->click();
    EXPECT_EQ(archive_->destination().received().size(), 3u);
    // The status line goes back to Ready between images, one move per image.
    const std::vector<std::string> expected = {"Retrieving image 1/3...", "Ready",
                                               "Retrieving image 2/3...", "Ready",
                                               "Retrieving image 3/3...", "Ready"};
    EXPECT_EQ(seen, expected);
    // The button reads Abort as soon as the retrieve starts and Close again after it.
    EXPECT_EQ(closeTexts[0], "Abort");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_TRUE(control<QPushButton>(dialog, 1063)->isEnabled());

    // "Abort" pressed while the second image is announced: the loop ends before its move,
    // the dialog stays.
    archive_->destination().clear();
    seen.clear();
    // Clicks only while the button reads Abort, since the same click on Close would hide the
    // dialog, which must stay.
    ui_.betweenRounds = [&] {
        if (status->text() == "Retrieving image 2/3..." && close->text() == "Abort")
            close->click();
    };
    control<QPushButton>(dialog, 1007)->click();
    ui_.betweenRounds = nullptr;
    // Only the first image arrived: the abort came before the second move.
    EXPECT_EQ(archive_->destination().received().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(status->text(), "Ready");
    EXPECT_EQ(ui_.beeps, 0);
    // With nothing running, the same button is Close and hides the dialog.
    close->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(QueryDialogWidget, ParametersDialogEnablesPatientFiltersWithPatientRoot) {
    fendra::dialogs::FilterParameters values;
    values.patientName = "DOE*";
    values.patientSex = "F";
    fendra::dialogs::ParametersDialog dialog(values);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "id129");
    auto* name = control<QLineEdit>(dialog, 1000);
    // The name field starts disabled with the given values, which leave radio 1007 checked;
    // clicking 1006 enables it, and values() then reports patientRoot.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(dialog, 1007)->isChecked());
    EXPECT_EQ(control<QComboBox>(dialog, 1008)->currentText(), "Female");
    control<QRadioButton>(dialog, 1006)->click();
    EXPECT_TRUE(name->isEnabled());
    auto* date = control<QComboBox>(dialog, 1012);
    ASSERT_EQ(date->count(), 7);
    date->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to run the dialog's handler.
    emit date->activated(2);
    EXPECT_EQ(control<QLabel>(dialog, 1004)->text().size(), 8);
    control<QComboBox>(dialog, 1008)->setCurrentIndex(1);
    emit control<QComboBox>(dialog, 1008)->activated(1);
    name->setText("SMITH*");
    saveScreenshot(dialog, "fendra32-parameters-dialog");
    control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const fendra::dialogs::FilterParameters taken = dialog.values();
    EXPECT_TRUE(taken.patientRoot);
    EXPECT_EQ(taken.patientName, "SMITH*");
    // Index 1 of the sex combo gives M, replacing the F the dialog opened with.
    EXPECT_EQ(taken.patientSex, "M");
    EXPECT_EQ(taken.dateEncoding, 2);
}

TEST_F(QueryDialogWidget, ExportedDialogShowsThePeersOfItsStrings) {
    // Both an empty and a null destination string are tried.
    for (const char* destinations : {"", static_cast<const char*>(nullptr)}) {
        QStringList queryRows;
        QStringList destinationRows;
        // Runs once the blocking call below has shown its modal dialog and entered its event loop;
        // it reads both combos and presses button 2 so that the call returns.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "id149");
            for (auto [id, rows] :
                 {std::pair{1064, &queryRows}, std::pair{1068, &destinationRows}}) {
                auto* combo = control<QComboBox>(*dialog, id);
                for (int i = 0; i < combo->count(); ++i)
                    rows->append(combo->itemText(i));
            }
            control<QPushButton>(*dialog, 2)->click();
        });
        kvFendraProcessDialogWithStrings(
            "KORVAQR", "Zeta*127.0.0.1*104*ZETA\\Alpha*127.0.0.1*11112*ALPHA\\bad entry\\",
            destinations);
        // The query rows come out sorted by name with the bad entry dropped, and without
        // destination strings the destination combo shows the same peers.
        EXPECT_EQ(queryRows, (QStringList{"Alpha", "Zeta"}));
        EXPECT_EQ(destinationRows, queryRows);
    }
}

TEST_F(QueryDialogWidget, ExportedDialogCopiesCallerArraysWithoutChangingThem) {
    DicomPeer unterminated = namedPeer("Archive", "ORTHANCQR", 104);
    // The name is filled to its full size with no terminating zero, so a reader must stop at the
    // field's width.
    std::memset(unterminated.name, 'N', sizeof unterminated.name); // no terminating zero
    DicomPeer second = namedPeer("Backup", "BACKUP", 105);
    DicomPeer* query[] = {&unterminated, &second, nullptr};
    DicomPeer* none[] = {nullptr};
    const DicomPeer before = unterminated;
    QStringList queryRows;
    int destinationRows = -1;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* combo = control<QComboBox>(*dialog, 1064);
        for (int i = 0; i < combo->count(); ++i)
            queryRows.append(combo->itemText(i));
        destinationRows = control<QComboBox>(*dialog, 1068)->count();
        control<QPushButton>(*dialog, 2)->click();
    });
    kvFendraProcessDialog("KORVAQR", query, none);
    // The unterminated name shows as 29 N's and sorts after Backup, and the empty destination
    // array gives no rows.
    EXPECT_EQ(queryRows, (QStringList{"Backup", QString(29, 'N')}));
    EXPECT_EQ(destinationRows, 0);
    // A byte-for-byte comparison proves the caller's peer was left unchanged.
    EXPECT_EQ(std::memcmp(&before, &unterminated, sizeof before), 0);
}

} // namespace
