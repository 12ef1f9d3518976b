// The real query dialog offscreen against the scripted archive, which can answer slowly,
// refuse a query or hang: the window's event loop keeps turning while thousands of matches
// arrive, "Abort" ends an Update or a move within a second, a refused or timed-out query says
// so on the status line, and clicks queued while a selection asks cannot run.
#include "dialogfixture.h"
#include "scriptedarchive.h"

#include "platform/profile.h"
#include "platform/ui.h"
#include "queryretrieve/dialogs/querydialog.h"
#include "queryretrieve/engine/enginesettings.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>

using namespace fendra::test;
using fendra::dialogs::QueryDialog;
using fendra::dialogs::QueryDialogModel;

namespace {

const char* const kStudyFind = "1.2.840.10008.5.1.4.1.2.2.1";
const char* const kStudyMove = "1.2.840.10008.5.1.4.1.2.2.2";

DcmDataset match(const char* level, const DcmTagKey& uidKey, const std::string& uid) {
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_QueryRetrieveLevel, level);
    dataset.putAndInsertString(uidKey, uid.c_str());
    dataset.putAndInsertString(DCM_PatientName, "SCRIPTED^PATIENT");
    dataset.putAndInsertString(DCM_StudyDate, "20230105");
    dataset.putAndInsertString(DCM_Modality, "CT");
    return dataset;
}

// `studies` studies, one series and three images, every level answered by the same archive,
// which serves `associations` associations.
ArchiveScript archiveOf(int studies, int associations) {
    ArchiveScript script;
    script.acceptedModels = {kStudyFind, kStudyMove};
    for (int i = 0; i < studies; ++i)
        script.matches.push_back(
            match("STUDY", DCM_StudyInstanceUID, "1.2.999.5.71.3.9.6." + std::to_string(i)));
    script.matches.push_back(match("SERIES", DCM_SeriesInstanceUID, "1.2.999.5.71.3.9.6.0.1"));
    for (int i = 1; i <= 3; ++i)
        script.matches.push_back(
            match("IMAGE", DCM_SOPInstanceUID, "1.2.999.5.71.3.9.6.0.1." + std::to_string(i)));
    script.associations = associations;
    return script;
}

template <typename Widget> Widget* control(QWidget& dialog, int id) {
    return dialog.findChild<Widget*>(QStringLiteral("id%1").arg(id));
}

void saveScreenshot(QWidget& widget, const char* name) {
    if (const char* dir = std::getenv("KORVA_SCREENSHOT_DIR"))
        widget.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// A scripted UI whose pump lets the test act when the status line shows a given text.
class WatchingUi : public platform::ScriptedUi {
public:
    void pumpMessages(int rounds) override {
        ScriptedUi::pumpMessages(rounds);
        if (onPump)
            onPump();
    }
    std::function<void()> onPump;
};

class DialogOnScriptedArchive : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "fendra32_widget_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }
    void TearDown() override { fendra::engine::settings().timeouts = {}; }

    void open(ArchiveScript script) {
        dialog_.reset();
        model_.reset();
        archive_ = std::make_unique<ScriptedArchive>(std::move(script));
        ASSERT_TRUE(archive_->ready());
        model_ = std::make_unique<QueryDialogModel>(
            "KORVAQR", std::vector<DicomPeer>{namedPeer("Scripted", "SCRIPTED", archive_->port())},
            std::vector<DicomPeer>{namedPeer("Workstation", "DEST", archive_->port())},
            [](const char*, const char*, const char*, int) { return 1; });
        dialog_ = std::make_unique<QueryDialog>(*model_);
        dialog_->show();
    }
    QPushButton* button(int id) { return control<QPushButton>(*dialog_, id); }
    QListView* list(int id) { return control<QListView>(*dialog_, id); }
    int rows(int id) { return list(id)->model()->rowCount(); }
    QString status() { return control<QLabel>(*dialog_, 1065)->text(); }

    // Presses the close button (it reads "Abort") once the archive has sent `pending` pending
    // responses to the command; gives how long the command went on after the press.
    qint64 abortWhenAnswered(int pending, QPushButton* command) {
        QElapsedTimer sinceAbort;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (archive_->pendingSent() < pending)
                return;
            watch.stop();
            EXPECT_EQ(button(2)->text(), "Abort");
            sinceAbort.start();
            button(2)->click();
        });
        watch.start(5);
        command->click();
        EXPECT_TRUE(sinceAbort.isValid());
        return sinceAbort.elapsed();
    }

    static QApplication* application_;
    TemporarySettings settings_;
    WatchingUi ui_;
    std::unique_ptr<ScriptedArchive> archive_;
    std::unique_ptr<QueryDialogModel> model_;
    std::unique_ptr<QueryDialog> dialog_;
};

QApplication* DialogOnScriptedArchive::application_ = nullptr;

TEST_F(DialogOnScriptedArchive, TheEventLoopKeepsTurningWhileThousandsOfStudiesArrive) {
    open(archiveOf(2500, 3)); // the studies, the series and the images of the first
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    timer.start(10);
    button(1063)->click();
    ticks.push_back(clock.elapsed()); // the click's own time counts up to its end
    timer.stop();

    EXPECT_EQ(rows(1001), 2500);
    EXPECT_EQ(rows(1027), 3);
    EXPECT_EQ(status(), "Ready");
    ASSERT_GT(ticks.size(), 2u);
    qint64 largestGap = ticks.front();
    for (std::size_t i = 1; i < ticks.size(); ++i)
        largestGap = std::max(largestGap, ticks[i] - ticks[i - 1]);
    EXPECT_LT(largestGap, 200) << ticks.size() << " ticks";
}

TEST_F(DialogOnScriptedArchive, AbortDuringUpdateStopsWithinASecondAndKeepsWhatArrived) {
    const struct {
        const char* what;
        bool ignoreCancel;
        int silentAfter;
    } cases[] = {
        {"archive that ends on C-CANCEL", false, -1},
        {"archive that hangs", true, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveScript script = archiveOf(2500, 1);
        script.responseGap = std::chrono::milliseconds(2);
        script.ignoreCancel = c.ignoreCancel;
        script.silentAfterMatches = c.silentAfter;
        open(std::move(script));
        EXPECT_LT(abortWhenAnswered(20, button(1063)), 1000);
        EXPECT_GT(rows(1001), 0);
        EXPECT_LT(rows(1001), 2500);
        EXPECT_EQ(rows(1026), 0); // no series asked for after the abort
        EXPECT_EQ(status(), "Ready");
        EXPECT_EQ(button(2)->text(), "Close");
        EXPECT_TRUE(button(1063)->isEnabled());
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(ui_.beeps, 0);
        archive_->join();
        EXPECT_TRUE(archive_->cancelReceived());
        EXPECT_EQ(archive_->abortedByRequestor(), c.ignoreCancel);
        EXPECT_EQ(archive_->requests(), 1);
    }
}

TEST_F(DialogOnScriptedArchive, AbortDuringAMoveCancelsItWithinASecondAndMovesNoMore) {
    ArchiveScript script = archiveOf(1, 4); // three lists, then one move
    script.movePending = 200;
    script.responseGap = std::chrono::milliseconds(25);
    open(std::move(script));
    button(1063)->click();
    ASSERT_EQ(rows(1027), 3);
    const int queries = archive_->requests();
    EXPECT_LT(abortWhenAnswered(archive_->pendingSent() + 2, button(1007)), 1000);
    EXPECT_EQ(status(), "Ready");
    EXPECT_EQ(ui_.beeps, 0); // an abort is no retrieve error
    EXPECT_EQ(button(2)->text(), "Close");
    archive_->join();
    EXPECT_EQ(archive_->requests(), queries + 1); // the second image was never asked for
    EXPECT_TRUE(archive_->cancelReceived());
    EXPECT_TRUE(archive_->released());
}

TEST_F(DialogOnScriptedArchive, ARefusedOrTimedOutQuerySaysSoOnTheStatusLine) {
    const struct {
        const char* what;
        Uint16 findStatus;
        int silentAfter;
    } cases[] = {
        {"refused: out of resources", 0xA700, -1},
        {"unable to process", 0xC001, -1},
        {"no answer within the response time-out", 0x0000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Profile("Fendra32").writeInt("Settings", "ResponseTimeout", 1);
        ArchiveScript script = archiveOf(3, 1);
        script.findStatus = c.findStatus;
        script.silentAfterMatches = c.silentAfter;
        ui_.beeps = 0;
        open(std::move(script));
        button(1063)->click();
        EXPECT_EQ(status(), "Study List Error");
        EXPECT_EQ(ui_.beeps, 1);
        EXPECT_EQ(rows(1001), 0);
        EXPECT_EQ(button(2)->text(), "Close");
        saveScreenshot(*dialog_, "fendra32-query-dialog-refused");
    }
}

TEST_F(DialogOnScriptedArchive, ClicksQueuedWhileASelectionAsksCannotRun) {
    open(archiveOf(3, 5)); // Update's three lists, then the series and images of a study
    button(1063)->click();
    ASSERT_EQ(rows(1001), 3);
    const int before = archive_->requests();
    bool posted = false;
    ui_.onPump = [&] {
        if (posted || status() != "Asking for series list...")
            return;
        posted = true;
        EXPECT_FALSE(button(1063)->isEnabled());
        EXPECT_FALSE(list(1001)->isEnabled());
        // A click on Update and one on the first study wait in the queue for the event loop.
        for (QWidget* target : {static_cast<QWidget*>(button(1063)), list(1001)->viewport()}) {
            const QPointF at(4, 4);
            QCoreApplication::postEvent(
                target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        }
    };
    list(1001)->setCurrentIndex(list(1001)->model()->index(2, 0));
    ui_.onPump = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted);
    EXPECT_EQ(archive_->requests() - before, 2); // the series and images of the third study
    EXPECT_EQ(model_->studyRow(), 2);
    EXPECT_EQ(list(1001)->currentIndex().row(), 2);
    EXPECT_EQ(status(), "Ready");
}

} // namespace
