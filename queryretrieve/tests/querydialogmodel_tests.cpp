// The query dialog's logic without windows, against Orthanc: Update in both models, the
// selection cascade, sorting, retrieves with their status texts, abort, failures and the
// remembered settings.
#include "capturedlog.h"
#include "dialogfixture.h"

#include "queryretrieve/dialogs/verification.h"

#include "platform/profile.h"
#include "platform/ui.h"
#include "queryretrieve/engine/enginesettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>

using namespace fendra::test;
using fendra::dialogs::FilterParameters;
using fendra::dialogs::QueryDialogModel;

namespace {

// The model waits for its worker by turning this thread's event loop.
class CoreApplication : public testing::Environment {
public:
    // The counter and argument array are static because QCoreApplication keeps references to argc
    // and argv for as long as it lives, and a local array would be gone once SetUp returns.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "fendra32_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Runs once after the last test, so one application object serves every test in the binary.
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QCoreApplication> application_;
};

// gtest takes ownership of the environment and calls its SetUp before any test runs. The pointer
// is kept only so the registration can happen at namespace scope during static initialisation.
testing::Environment* const coreApplication =
    testing::AddGlobalTestEnvironment(new CoreApplication);

// The search resumes one character past each hit, so overlapping matches count: "aaa" holds "aa"
// twice. An empty `what` matches at every position, giving text.size() + 1.
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// One DialogArchive is shared by every test in the suite. Each test gets its own model, temporary
// settings, scripted UI and captured log.
class QueryDialogOnOrthanc : public testing::Test {
protected:
    // The archive is built once for the whole suite. Tests that count what reaches its destination
    // therefore clear the destination before they move anything.
    static void SetUpTestSuite() { archive_ = new DialogArchive; }
    static void TearDownTestSuite() {
        delete archive_;
        archive_ = nullptr;
    }

    // A failed ASSERT here skips the test body. Verbose output and the patient-root level are
    // process-wide, so they are set here and restored in TearDown.
    void SetUp() override {
        ASSERT_TRUE(archive_->ready());
        fendra::engine::settings().verbose = true;
        model_ = makeModel();
    }
    // Resetting the root level undoes tests that switched to Patient Root through applyParameters,
    // so the next test starts in Study Root.
    void TearDown() override {
        fendra::engine::settings().verbose = false;
        kvFendraSetPatientRootLevel(0);
    }

    // Peers as the viewer would hand them: the archive, a host that is gone, and destinations.
    std::unique_ptr<QueryDialogModel> makeModel() {
        // Only this peer points at the running archive.
        const DicomPeer archive = namedPeer("Archive", "ORTHANCQR", archive_->peer().port);
        // "Gone" gets a free loopback port, so verification against it fails with nothing
        // listening.
        const DicomPeer gone = namedPeer("Gone", "GONE", korva::test::freeLoopbackPort());
        const DicomPeer destination =
            namedPeer("Workstation", kDialogDestinationAE, archive_->destination().port());
        // "Stranger" shares the destination's port but carries an AE title the archive has no
        // entry for. A move to it fails at the archive, not at the network.
        const DicomPeer stranger = namedPeer("Stranger", "NOBODY", archive_->destination().port());
        // Both lists are handed over out of name order. The row numbers used by the tests hold
        // only because the model sorts its peers.
        auto model =
            std::make_unique<QueryDialogModel>("KORVAQR", std::vector<DicomPeer>{gone, archive},
                                               std::vector<DicomPeer>{stranger, destination},
                                               fendra::dialogs::networkClientVerifier());
        // The raw model pointer stays valid after the unique_ptr is returned, because moving the
        // pointer does not move the model. Each Status change is recorded first and then passed to
        // onStatus_, which lets a test act from inside a running operation.
        model->setChangeHandler([this, m = model.get()](QueryDialogModel::Change change) {
            if (change == QueryDialogModel::Change::Status)
                statuses_.push_back(m->status().toStdString());
            if (change == QueryDialogModel::Change::Status && onStatus_)
                onStatus_(*m);
        });
        // open() restores the remembered choices. The reopening test depends on this by calling
        // makeModel a second time.
        model->open();
        return model;
    }

    // Peers are sorted by name: "Archive" is row 0, "Gone" row 1; "Stranger" 0, "Workstation" 1.
    void updateFromArchive() {
        model_->selectQueryPeer(0);
        model_->selectDestinationPeer(1);
        // Update verifies first, then lists studies and cascades into the first study's series and
        // images.
        model_->update();
    }

    // Collected in display order, so sorting changes show up as a different vector.
    std::vector<std::string> studyUids() const {
        std::vector<std::string> uids;
        for (const StudyRecord& study : model_->studies())
            uids.push_back(study.studyInstanceUid);
        return uids;
    }

    // Verification is not counted. After one Update the count is 3: one association each for the
    // study, series and image lists.
    int associations() const { return countOf(log_.out(), "for a QnR operation"); }

    // DOE JOHN's CT series of three images; the archive decides where it stands in the list.
    void openJohnsCtSeries() {
        // Row 1 is DOE JOHN in the newest-first order. The loop selects every CT row it meets, and
        // the ASSERT then requires the selected series to list three images.
        model_->selectStudy(1);
        for (std::size_t row = 0; row < model_->series().size(); ++row)
            if (model_->series()[row].modality == std::string("CT"))
                model_->selectSeries(static_cast<int>(row));
        ASSERT_EQ(model_->images().size(), 3u);
    }

    static DialogArchive* archive_;
    TemporarySettings settings_;
    // The model is never handed this object, yet its messages, beeps and wait-cursor depth reflect
    // what the model did. Constructing it is enough for it to take effect.
    platform::ScriptedUi ui_;
    CapturedLog log_;
    // Holds every status text in order. Tests clear it to look at a single operation.
    std::vector<std::string> statuses_;
    // Left empty, the change handler only records statuses.
    std::function<void(QueryDialogModel&)> onStatus_;
    // Declared last, so it is destroyed first, while the UI, log and settings it reports into
    // still exist.
    std::unique_ptr<QueryDialogModel> model_;
};

DialogArchive* QueryDialogOnOrthanc::archive_ = nullptr;

TEST_F(QueryDialogOnOrthanc, UpdateInStudyRootListsNewestFirstAndOpensTheFirstSeries) {
    updateFromArchive();
    EXPECT_TRUE(ui_.messages.empty());
    // The default sort type is 1, newest study first. Sort type 0 gives a different order in the
    // sorting test.
    EXPECT_EQ(studyUids(), (std::vector<std::string>{kSampleRoot + "2", kSampleRoot + "1",
                                                     kSampleRoot + "3", kSampleRoot + "4"}));
    const StudyRecord& lower = model_->studies()[3];
    EXPECT_STREQ(lower.patientName, "doe jane");
    EXPECT_STREQ(lower.sex, "F");
    EXPECT_STREQ(model_->studies()[1].patientName, "DOE JOHN");

    // Update leaves the first study and its first series selected without a click.
    ASSERT_EQ(model_->studyRow(), 0);
    ASSERT_EQ(model_->seriesRow(), 0);
    EXPECT_EQ(model_->series().size(), 1u);
    EXPECT_EQ(model_->images().size(), 1u);
    // Listing images selects none of them.
    EXPECT_FALSE(model_->imageSelected(0));
    EXPECT_FALSE(model_->busy());
    // The close button reads "Close" when idle and "Abort" while busy.
    EXPECT_EQ(model_->closeButtonText(), "Close");
    const std::vector<std::string> expected = {"Sending a verification command...",
                                               "Verification successful",
                                               "Asking for study list...",
                                               "Study list received",
                                               "Ready",
                                               "Asking for series list...",
                                               "Series  list received",
                                               "Asking for image list...",
                                               "Ready"};
    EXPECT_EQ(statuses_, expected);
    EXPECT_EQ(associations(), 3);
    // Every wait cursor pushed during the operations has been popped.
    EXPECT_EQ(ui_.waitCursorDepth, 0);

    // The row already shown is not queried again; another row is.
    model_->selectStudy(0);
    // Selecting the row already shown opens no association.
    EXPECT_EQ(associations(), 3);
    model_->selectStudy(1);
    // Another row costs two associations, its series list and the image list of its first series,
    // because the selection cascades.
    EXPECT_EQ(associations(), 5);
    EXPECT_EQ(model_->series().size(), 2u);
    EXPECT_EQ(model_->seriesRow(), 0);
    EXPECT_FALSE(model_->images().empty());
}

TEST_F(QueryDialogOnOrthanc, CommandsQueuedWhileASelectionAsksCannotRun) {
    updateFromArchive();
    const int before = associations();
    int tried = 0;
    // The hook runs inside the operation started by selectStudy(2), while the model turns the
    // event loop. `tried` makes sure the queued clicks are replayed only once, although more
    // statuses follow.
    onStatus_ = [&](QueryDialogModel& m) {
        // Clicks that were waiting in the queue while the series of DOE JANE are asked for:
        // another study, Update, the sort buttons, a retrieve. The dialog is busy: none runs.
        if (tried == 0 && m.status() == "Asking for series list...") {
            ++tried;
            EXPECT_TRUE(m.busy());
            EXPECT_EQ(m.closeButtonText(), "Abort");
            m.selectStudy(1);
            m.update();
            m.setSortType(0);
            m.retrieveSeries();
            m.selectQueryPeer(1);
        }
    };
    model_->selectStudy(2);
    onStatus_ = nullptr;
    EXPECT_EQ(tried, 1);
    EXPECT_EQ(associations() - before, 2); // the series and the images of DOE JANE only
    // None of the ignored calls left a trace: the study stays 2, not 1. The sort type stays at its
    // default of 1, and the query peer stays 0.
    EXPECT_EQ(model_->studyRow(), 2);
    EXPECT_EQ(model_->sortType(), 1);
    EXPECT_EQ(model_->queryPeerRow(), 0);
    ASSERT_EQ(model_->series().size(), 1u);
    // rfind(prefix, 0) == 0 tests whether the string starts with the prefix. The series UID must
    // start with study 3's UID and a dot, so it belongs to the study in row 2.
    EXPECT_EQ(std::string(model_->series()[0].seriesInstanceUid).rfind(kSampleRoot + "3.", 0), 0u);
    EXPECT_FALSE(model_->busy());
    EXPECT_EQ(model_->status(), "Ready");
}

TEST_F(QueryDialogOnOrthanc, PatientRootWalkAsksOncePerPatientAndCopiesThePatient) {
    model_->selectQueryPeer(0);
    FilterParameters values = model_->parameters();
    values.patientRoot = true;
    model_->applyParameters(values); // a new model runs Update by itself
    EXPECT_TRUE(model_->patientRoot());
    ASSERT_EQ(model_->studies().size(), 4u);
    // One for the patients, one per patient, one for the series, one for the images.
    EXPECT_EQ(associations(), 1 + 4 + 1 + 1);
    // At study level, Patient Root leaves the patient fields empty, so the model must copy them
    // from the patient record. Names are shown with '^' gone, as in "DOE JOHN".
    for (const StudyRecord& study : model_->studies()) {
        EXPECT_NE(std::string(study.patientId), "") << study.studyInstanceUid;
        EXPECT_EQ(std::string(study.patientName).find('^'), std::string::npos);
    }
    const auto john =
        std::find_if(model_->studies().begin(), model_->studies().end(),
                     [](const StudyRecord& s) { return s.patientId == std::string("P1"); });
    ASSERT_NE(john, model_->studies().end());
    EXPECT_STREQ(john->birthDate, "19700101");
    EXPECT_STREQ(john->sex, "M");
    EXPECT_EQ(countOf(log_.out(), "#QNR#"), 0); // debug trace stays off
}

TEST_F(QueryDialogOnOrthanc, FailedVerificationShowsTheErrorAndKeepsTheLists) {
    updateFromArchive();
    const std::vector<std::string> before = studyUids();
    model_->selectQueryPeer(1); // "Gone": nothing listens there
    // Cleared so that only the statuses of the failing Update are compared.
    statuses_.clear();
    model_->update();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Verification Error");
    // A failed verification leaves the earlier study list in place.
    EXPECT_EQ(studyUids(), before);
    // No query follows a failed verification. The announcement is followed straight by "Ready".
    EXPECT_EQ(statuses_, (std::vector<std::string>{"Sending a verification command...", "Ready"}));
    EXPECT_EQ(ui_.waitCursorDepth, 0);
}

TEST_F(QueryDialogOnOrthanc, RetrieveSeriesMovesEachImageAndCountsThemInTheStatus) {
    updateFromArchive();
    openJohnsCtSeries();
    EXPECT_EQ(model_->images()[0].imageNumber, std::string("1"));
    // The destination is shared by the suite, so it is emptied to count only this test's images.
    archive_->destination().clear();
    const int before = associations();
    std::vector<bool> busyDuringMoves;
    // Records, for each announced image, whether the dialog was busy and offered Abort at that
    // moment.
    onStatus_ = [&](QueryDialogModel& m) {
        if (m.status().startsWith("Retrieving"))
            busyDuringMoves.push_back(m.busy() && m.closeButtonText() == "Abort");
    };
    statuses_.clear();
    model_->retrieveSeries();
    // One association per image: three images, three moves.
    EXPECT_EQ(associations() - before, 3);
    EXPECT_EQ(archive_->destination().received().size(), 3u);
    // Each image is announced and then followed by "Ready". One more "Ready" closes the series,
    // giving 3 × 2 + 1 = 7 entries.
    const std::vector<std::string> expected = {"Retrieving image 1/3...",
                                               "Ready",
                                               "Retrieving image 2/3...",
                                               "Ready",
                                               "Retrieving image 3/3...",
                                               "Ready",
                                               "Ready"};
    EXPECT_EQ(statuses_, expected);
    EXPECT_EQ(busyDuringMoves, std::vector<bool>(3, true));
    EXPECT_FALSE(model_->busy());
    EXPECT_EQ(ui_.beeps, 0);
    EXPECT_EQ(ui_.waitCursorDepth, 0);
}

TEST_F(QueryDialogOnOrthanc, AbortStopsBeforeTheNextImageWithoutAnError) {
    updateFromArchive();
    openJohnsCtSeries();
    archive_->destination().clear();
    const int before = associations();
    // Fires once, when image 2 is announced. While busy, requestClose acts as Abort and returns
    // false.
    onStatus_ = [](QueryDialogModel& m) {
        // Pressed while the second image is announced, before its move is sent.
        if (m.status() == "Retrieving image 2/3...")
            EXPECT_FALSE(m.requestClose()); // the button reads "Abort": the dialog stays
    };
    model_->retrieveSeries();
    // Only the first image's move went out. The abort is honoured before the second move is sent.
    EXPECT_EQ(associations() - before, 1);
    EXPECT_EQ(archive_->destination().received().size(), 1u);
    EXPECT_EQ(model_->status(), "Ready");
    EXPECT_EQ(ui_.beeps, 0);
    EXPECT_TRUE(ui_.messages.empty());
    onStatus_ = nullptr;
    // Once idle, requestClose returns true, which lets the dialog close.
    EXPECT_TRUE(model_->requestClose());
}

TEST_F(QueryDialogOnOrthanc, FailedMoveStopsWithRetrieveErrorAndABeep) {
    updateFromArchive();
    openJohnsCtSeries();
    model_->selectDestinationPeer(0); // "Stranger": an AE title the archive does not know
    const int before = associations();
    model_->retrieveSeries();
    // The first image's move fails and the series stops there, so only one association is opened.
    EXPECT_EQ(associations() - before, 1);
    EXPECT_EQ(model_->status(), "Retireve Error");
    EXPECT_EQ(ui_.beeps, 1);
    EXPECT_FALSE(model_->busy());
}

TEST_F(QueryDialogOnOrthanc, RetrieveNeedsEverySelection) {
    model_->selectQueryPeer(0);
    model_->selectDestinationPeer(1);
    // With no study selected, this returns without querying.
    model_->retrieveImages(); // no study yet
    updateFromArchive();
    // -1 clears the destination selection, and a retrieve without a destination opens no
    // association.
    model_->selectDestinationPeer(-1);
    const int before = associations();
    model_->retrieveSeries();
    EXPECT_EQ(associations(), before);
    EXPECT_FALSE(model_->busy());
}

TEST_F(QueryDialogOnOrthanc, SortButtonsReorderAndKeepTheSelectedStudy) {
    updateFromArchive();
    model_->selectStudy(2); // DOE JANE, February 1999
    const int before = associations();
    // Sort type 0 orders studies 3, 1, 2, 4. The selected study moves with its row to position 0.
    model_->setSortType(0);
    EXPECT_EQ(studyUids(), (std::vector<std::string>{kSampleRoot + "3", kSampleRoot + "1",
                                                     kSampleRoot + "2", kSampleRoot + "4"}));
    EXPECT_EQ(model_->studyRow(), 0);
    // Row 0 is now the study already shown, so selecting it queries nothing.
    model_->selectStudy(0);
    EXPECT_EQ(associations(), before);
    // The sort type is written to the profile as soon as it changes, not only on close.
    EXPECT_EQ(platform::Profile("Fendra32").readInt("Settings", "QnRSortType", -1), 0);
}

TEST_F(QueryDialogOnOrthanc, ChoicesAreRememberedForTheNextOpening) {
    model_->selectQueryPeer(1);
    model_->selectDestinationPeer(0);
    model_->setSortType(0);
    FilterParameters values = model_->parameters();
    values.patientName = "DOE*";
    values.patientSex = "F";
    values.dateEncoding = 3;
    values.studyDescription = QString(100, 'D'); // longer than the record's field
    model_->applyParameters(values);
    EXPECT_TRUE(studyUids().empty()); // filters alone do not refresh the list
    // Closing while idle succeeds, and the choices made above must survive into the next model.
    ASSERT_TRUE(model_->requestClose());

    const std::unique_ptr<QueryDialogModel> again = makeModel();
    EXPECT_EQ(again->queryPeerRow(), 1);
    EXPECT_EQ(again->destinationPeerRow(), 0);
    EXPECT_EQ(again->sortType(), 0);
    const FilterParameters read = again->parameters();
    EXPECT_EQ(read.patientName, "DOE*");
    EXPECT_EQ(read.patientSex, "F");
    EXPECT_EQ(read.dateEncoding, 3);
    // The 100 characters come back cut to the 64 that the record's description field keeps.
    EXPECT_EQ(read.studyDescription, QString(64, 'D'));
    // Date encoding 3 becomes a study-date range open at its end, shown by the trailing '-'.
    EXPECT_EQ(std::string(again->studyFilter().studyDate).back(), '-');
}

TEST(QueryDialogWithoutPeers, UpdateAndRetrieveDoNothing) {
    TemporarySettings settings;
    platform::ScriptedUi ui;
    int verifications = 0;
    // The verifier counts its calls and reports success. With no peers it must never be called.
    QueryDialogModel model("KORVAQR", {}, {}, [&](const char*, const char*, const char*, int) {
        ++verifications;
        return 1;
    });
    model.open();
    EXPECT_EQ(model.queryPeerRow(), -1);
    model.update();
    model.retrieveSeries();
    EXPECT_EQ(verifications, 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(model.requestClose());
}

TEST(QueryDialogArchiveGone, AFailedStudyListEndsTheUpdateWithItsErrorLine) {
    TemporarySettings settings;
    platform::ScriptedUi ui;
    CapturedLog log;
    // The peer answered the verification, then went away before the query.
    QueryDialogModel model("KORVAQR", {namedPeer("Gone", "GONE", korva::test::freeLoopbackPort())},
                           {}, [](const char*, const char*, const char*, int) { return 1; });
    std::vector<bool> busy;
    // Records the busy flag at every Busy change.
    model.setChangeHandler([&](QueryDialogModel::Change change) {
        if (change == QueryDialogModel::Change::Busy)
            busy.push_back(model.busy());
    });
    model.open();
    model.update();
    EXPECT_TRUE(model.studies().empty());
    EXPECT_EQ(model.status(), "Study List Error"); // not "Ready", which reads as no matches
    EXPECT_EQ(ui.beeps, 1);
    // Busy is raised once and lowered once, even though the operation failed.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ui.messages.empty());
    // The engine's association error goes to stderr, not to a message box.
    EXPECT_NE(log.err().find("Association Request Failed:"), std::string::npos);
}

TEST(QueryDialogPeerWithoutPort, UpdateStopsBeforeTheVerification) {
    TemporarySettings settings;
    platform::ScriptedUi ui;
    int verifications = 0;
    // A port of 0 stops Update before the verifier is called.
    QueryDialogModel model("KORVAQR", {namedPeer("Unset", "NONE", 0)}, {},
                           [&](const char*, const char*, const char*, int) {
                               ++verifications;
                               return 1;
                           });
    model.open();
    model.update();
    EXPECT_EQ(verifications, 0);
    // The status stays at the announcement because no later step ran. The wait cursor is still
    // balanced.
    EXPECT_EQ(model.status(), "Sending a verification command...");
    EXPECT_EQ(ui.waitCursorDepth, 0);
}

} // namespace
