// The engine against archives that misbehave: over-long values, thousands of matches, an abort
// in the middle of a C-FIND, a rejection, no accepted context, move failures, an archive that
// stops answering, a silent host.
#include "capturedlog.h"
#include "loopbacklistener.h"
#include "scriptedarchive.h"

#include "korva_test_support.h"
#include "queryretrieve/engine/cancellation.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/fendra32.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using fendra::test::ArchiveScript;
using fendra::test::CapturedLog;
using fendra::test::ScriptedArchive;

namespace {

// The standard Study Root Query/Retrieve FIND and MOVE SOP class UIDs, which each script lists as
// the models its archive accepts.
const char* const kStudyFind = "1.2.840.10008.5.1.4.1.2.2.1";
const char* const kStudyMove = "1.2.840.10008.5.1.4.1.2.2.2";

// Every scripted archive answers on loopback as AE "SCRIPTED", so only the port differs between
// tests.
DicomPeer peerAt(int port) {
    DicomPeer peer{};
    std::strcpy(peer.name, "Scripted");
    std::strcpy(peer.host, "127.0.0.1");
    std::strcpy(peer.aeTitle, "SCRIPTED");
    peer.port = port;
    return peer;
}

// One C-FIND response identifier at STUDY level, which the scripted archive sends back as a
// pending match.
DcmDataset studyMatch(const std::string& uid, const std::string& patientName) {
    DcmDataset match;
    match.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    match.putAndInsertString(DCM_StudyInstanceUID, uid.c_str());
    match.putAndInsertString(DCM_PatientName, patientName.c_str());
    return match;
}

// Counts the nodes by following `next`. A null list gives 0.
int countStudies(const StudyRecord* list) {
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

// SetUp puts the patient-root switch back to 0 before each test, and TearDown drops any timeouts a
// test shortened. `log` captures the engine's streams for the length of each test.
class FaultyArchive : public testing::Test {
protected:
    void SetUp() override { kvFendraSetPatientRootLevel(0); }
    void TearDown() override { fendra::engine::settings().timeouts = {}; }
    CapturedLog log;
};

// The archive returns 2500 matches. Match 7 carries a 70-character name, and every other match has
// "A".
TEST_F(FaultyArchive, ThousandsOfMatchesKeepTheirOrderAndLongValuesAreCut) {
    ArchiveScript script;
    script.acceptedModels = {kStudyFind};
    const std::string longName(70, 'Z');
    for (int i = 0; i < 2500; ++i)
        script.matches.push_back(studyMatch("1.2.3." + std::to_string(i), i == 7 ? longName : "A"));
    ScriptedArchive archive(script);
    ASSERT_TRUE(archive.ready());
    const DicomPeer peer = peerAt(archive.port());

    StudyRecord* studies = nullptr;
    EXPECT_EQ(kvFendraGetStudyList("KORVA", &peer, nullptr, &studies, nullptr), 1);
    ASSERT_EQ(countStudies(studies), 2500);
    int i = 0;
    for (StudyRecord* s = studies; s; s = s->next, ++i) {
        ASSERT_EQ(std::string(s->studyInstanceUid), "1.2.3." + std::to_string(i));
        // Byte 64 is always the terminator, so no stored value is longer than 64 characters.
        ASSERT_EQ(s->patientName[64], '\0');
    }
    // Seven `next` hops from the head reach match 7. Its 70-character name is expected cut to the
    // first 64 characters.
    EXPECT_EQ(std::string(studies->next->next->next->next->next->next->next->patientName),
              longName.substr(0, 64));
    EXPECT_EQ(kvFendraClearStudyList(studies), nullptr);
    // A complete query ends with an A-RELEASE. The archive also records the implementation class
    // UID and version name that the engine sent in its association request.
    EXPECT_TRUE(archive.released());
    EXPECT_EQ(archive.implementationClassUid(), "1.2.999.5.71.3.0.3.3.1");
    EXPECT_EQ(archive.implementationVersionName(), "KORVA_DCMTK_331");
}

// The archive aborts the association after sending 5 of its 20 matches.
TEST_F(FaultyArchive, AbortInTheMiddleOfAFindKeepsWhatArrivedAndFails) {
    ArchiveScript script;
    script.acceptedModels = {kStudyFind};
    for (int i = 0; i < 20; ++i)
        script.matches.push_back(studyMatch("1.2.3." + std::to_string(i), "A"));
    script.abortAfterMatches = 5;
    ScriptedArchive archive(script);
    ASSERT_TRUE(archive.ready());
    const DicomPeer peer = peerAt(archive.port());

    StudyRecord* studies = nullptr;
    // The call reports failure, yet the list still holds the five matches that arrived before the
    // abort. The error log then prints the query keys.
    EXPECT_EQ(kvFendraGetStudyList("KORVA", &peer, "P1", &studies, nullptr), 0);
    EXPECT_EQ(countStudies(studies), 5);
    kvFendraClearStudyList(studies);
    EXPECT_NE(log.err().find("[QS-ERROR]\t Find Failed, query keys:\n"), std::string::npos)
        << log.err();
}

// The archive rejects the association, so no list is built, and the log gives the rejection reason
// in words.
TEST_F(FaultyArchive, RejectionFailsWithTheRejectionPrintout) {
    ArchiveScript script;
    script.reject = true;
    ScriptedArchive archive(script);
    ASSERT_TRUE(archive.ready());
    const DicomPeer peer = peerAt(archive.port());
    PatientRecord* patients = nullptr;
    EXPECT_EQ(kvFendraGetPatientList("KORVA", &peer, &patients, nullptr), 0);
    EXPECT_EQ(patients, nullptr);
    EXPECT_NE(log.err().find("[QS-ERROR]\t Association Rejected:\n"), std::string::npos);
    EXPECT_NE(log.err().find("Called AE Title Not Recognized"), std::string::npos) << log.err();
}

TEST_F(FaultyArchive, NoAcceptedContextShowsTheMessageAndFails) {
    // A query proposes only the FIND model, so an archive that takes only the MOVE model has
    // accepted nothing of it.
    const std::vector<std::string> acceptedModels[] = {{}, {kStudyMove}};
    for (const auto& models : acceptedModels) {
        ArchiveScript script;
        script.acceptedModels = models;
        ScriptedArchive archive(script);
        ASSERT_TRUE(archive.ready());
        std::string shown;
        // Replaces the interactive message hook so the test can read the title and text shown. The
        // hook is cleared again before the next iteration.
        fendra::engine::settings().showMessage = [&](const char* text, const char* title) {
            shown = std::string(title) + ": " + text;
        };
        // The log keeps growing across iterations, so each search starts after the text already
        // there. Otherwise a line from the first case could satisfy the second.
        const std::size_t errBefore = log.err().size();
        const std::size_t outBefore = log.out().size();
        const DicomPeer peer = peerAt(archive.port());
        ImageRecord* images = nullptr;
        EXPECT_EQ(kvFendraGetImageList("KORVA", &peer, nullptr, "1.2", "1.2.3", &images), 0);
        EXPECT_EQ(images, nullptr);
        fendra::engine::settings().showMessage = nullptr;
        EXPECT_EQ(shown, "QnR-SCU Message: No Acceptable Presentation Contexts !");
        EXPECT_NE(log.err().find("[QS-ERROR]\t No Acceptable Presentation Contexts\n", errBefore),
                  std::string::npos);
        EXPECT_NE(log.out().find("No Acceptable Presentation Contexts !\n", outBefore),
                  std::string::npos);
    }
}

// Only the FIND model is accepted, so the move finds no presentation context for the MOVE model.
TEST_F(FaultyArchive, MoveWithoutAnAcceptedMoveContextFails) {
    ArchiveScript script;
    script.acceptedModels = {kStudyFind};
    ScriptedArchive archive(script);
    ASSERT_TRUE(archive.ready());
    const DicomPeer peer = peerAt(archive.port());
    EXPECT_EQ(kvFendraMove("KORVA", &peer, "DEST", nullptr, "1.2", "1.2.3", nullptr), 0);
    EXPECT_NE(log.err().find(std::string("No Presentation Context for: ") + kStudyMove),
              std::string::npos)
        << log.err();
    EXPECT_NE(log.err().find("[QS-ERROR]\t QnR-SCU: SCU Failed\n"), std::string::npos);
}

// A move counts as 1 only when the final status is success or warning and the failed count is
// absent or zero. For example, 0x0000 with 2 failed sub-operations gives 0.
TEST_F(FaultyArchive, MoveOutcomeFollowsTheFinalStatusAndFailedCount) {
    const struct {
        Uint16 status;
        std::optional<Uint16> failed;
        int expected;
    } cases[] = {
        {0x0000, 0, 1},  // success
        {0x0000, {}, 1}, // success without counts
        {0xB000, 1, 0},  // warning, but a sub-operation failed
        {0xB000, 0, 1},  // warning
        {0x0000, 2, 0},  // failed sub-operations
        {0xA801, {}, 0}, // refused: move destination unknown, without counts
        {0xA702, {}, 0}, // refused: out of resources
        {0xC000, {}, 0}, // unable to process
    };
    for (const auto& c : cases) {
        ArchiveScript script;
        script.acceptedModels = {kStudyFind, kStudyMove};
        script.moveStatus = c.status;
        script.moveFailedCount = c.failed;
        ScriptedArchive archive(script);
        ASSERT_TRUE(archive.ready());
        const DicomPeer peer = peerAt(archive.port());
        EXPECT_EQ(kvFendraMove("KORVA", &peer, "DESTINATION", "P1", "1.2", "1.2.3", "1.2.3.4"),
                  c.expected)
            << std::hex << c.status;
        EXPECT_EQ(archive.moveDestination(), "DESTINATION");
        // The archive sees an A-RELEASE only in the cases where the move reports 1.
        EXPECT_EQ(archive.released(), c.expected == 1) << std::hex << c.status;
    }
}

// Shortens the wait for each DIMSE response so a silent archive fails within seconds. TearDown
// resets it.
TEST_F(FaultyArchive, ArchiveThatStopsAnsweringTimesOut) {
    fendra::engine::settings().timeouts.dimseSeconds = 2; // instead of 1000 s per response
    const struct {
        const char* what;
        bool move;
        int silentAfter;
        int kept;
        const char* errorLine;
    } cases[] = {
        {"query without any answer", false, 0, 0, "Find Failed, query keys:"},
        {"query silent after three matches", false, 3, 3, "Find Failed, query keys:"},
        {"move without any answer", true, 0, 0, "Move Failed:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveScript script;
        script.acceptedModels = {kStudyFind, kStudyMove};
        for (int i = 0; i < 10; ++i)
            script.matches.push_back(studyMatch("1.2.3." + std::to_string(i), "A"));
        // With silentAfter 0 nothing is answered. With 3, three matches arrive and stay in the
        // list before the wait runs out.
        script.silentAfterMatches = c.silentAfter;
        ScriptedArchive archive(script);
        ASSERT_TRUE(archive.ready());
        const DicomPeer peer = peerAt(archive.port());
        const std::size_t errBefore = log.err().size();

        if (c.move) {
            EXPECT_EQ(kvFendraMove("KORVA", &peer, "DEST", nullptr, "1.2", "1.2.3", "1.2.3.4"), 0);
        } else {
            StudyRecord* studies = nullptr;
            EXPECT_EQ(kvFendraGetStudyList("KORVA", &peer, nullptr, &studies, nullptr), 0);
            EXPECT_EQ(countStudies(studies), c.kept);
            kvFendraClearStudyList(studies);
        }
        // Only this iteration's error lines are checked, starting from the size noted before the
        // call.
        const std::string err = log.err().substr(errBefore);
        EXPECT_NE(err.find(std::string("[QS-ERROR]\t ") + c.errorLine + "\n"), std::string::npos)
            << err;
        EXPECT_NE(err.find("[QS-ERROR]\t QnR-SCU: SCU Failed\n"), std::string::npos) << err;
        // A timed-out operation never ends with an A-RELEASE.
        EXPECT_FALSE(archive.released());
    }
}

// The backlog of 4 lets the connection complete, and the shortened ACSE timeout bounds the wait
// for an association response to about 2 seconds.
TEST_F(FaultyArchive, SilentHostTimesOut) {
    // Accepts TCP connections into its backlog but never speaks DICOM.
    const fendra::test::LoopbackListener listener(4);
    ASSERT_TRUE(listener.listening());
    fendra::engine::settings().timeouts.acseSeconds = 2;

    const DicomPeer peer = peerAt(listener.port());
    StudyRecord* studies = nullptr;
    EXPECT_EQ(kvFendraGetStudyList("KORVA", &peer, nullptr, &studies, nullptr), 0);
    EXPECT_EQ(studies, nullptr);
    EXPECT_NE(log.err().find("[QS-ERROR]\t Association Request Failed:\n"), std::string::npos);
}

// Nothing listens on a free loopback port, so the connection is refused and the association
// request fails at once.
TEST_F(FaultyArchive, RefusedConnectionFails) {
    const DicomPeer peer = peerAt(korva::test::freeLoopbackPort());
    SeriesRecord* series = nullptr;
    EXPECT_EQ(kvFendraGetSeriesList("KORVA", &peer, nullptr, "1.2", &series, nullptr), 0);
    EXPECT_EQ(series, nullptr);
    EXPECT_NE(log.err().find("[QS-ERROR]\t Association Request Failed:\n"), std::string::npos);
}

// `findStatus` is the final C-FIND status, sent after the three pending matches.
TEST_F(FaultyArchive, ARefusedOrFailedFindFailsAndKeepsTheMatchesBeforeIt) {
    const struct {
        Uint16 status;
        int expected;
    } cases[] = {
        {0x0000, 1}, // success
        {0xA700, 0}, // refused: out of resources
        {0xA900, 0}, // identifier does not match the SOP class
        {0xC001, 0}, // unable to process
    };
    for (const auto& c : cases) {
        ArchiveScript script;
        script.acceptedModels = {kStudyFind};
        for (int i = 0; i < 3; ++i)
            script.matches.push_back(studyMatch("1.2.3." + std::to_string(i), "A"));
        script.findStatus = c.status;
        ScriptedArchive archive(script);
        ASSERT_TRUE(archive.ready());
        const DicomPeer peer = peerAt(archive.port());
        StudyRecord* studies = nullptr;
        EXPECT_EQ(kvFendraGetStudyList("KORVA", &peer, nullptr, &studies, nullptr), c.expected)
            << std::hex << c.status;
        // All three matches are kept even when the final status refuses or fails the query.
        EXPECT_EQ(countStudies(studies), 3);
        kvFendraClearStudyList(studies);
    }
}

// A query or move run on a thread of its own, as the dialog's worker runs it, and cancelled
// from this one while the archive is still answering.
class CancelledOperation {
public:
    // Clears any earlier cancel request before the thread starts, so the operation does not stop
    // at once. The thread captures `this`, so the object must outlive it, and the destructor joins
    // the thread.
    explicit CancelledOperation(std::function<int()> operation) {
        fendra::engine::cancellation().reset();
        thread_ = std::thread([this, operation = std::move(operation)] {
            result_ = operation();
            finished_ = Clock::now();
        });
    }
    ~CancelledOperation() {
        if (thread_.joinable())
            thread_.join();
    }
    // Cancels once `due` holds and gives how long the operation went on after that.
    std::chrono::milliseconds cancelWhen(const std::function<bool()>& due) {
        // Polls every 5 ms, for at most about 10 seconds in all, then cancels whether or not `due`
        // holds.
        for (int waited = 0; !due() && waited < 10000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The time is taken before the request. Joining the thread before reading `finished_`
        // makes the worker's writes visible to this thread.
        const Clock::time_point asked = Clock::now();
        fendra::engine::cancellation().request();
        thread_.join();
        return std::chrono::duration_cast<std::chrono::milliseconds>(finished_ - asked);
    }
    int result() const { return result_; }

private:
    using Clock = std::chrono::steady_clock;
    std::thread thread_;
    // Stays -1 if the operation never returned.
    int result_ = -1;
    Clock::time_point finished_;
};

// With a 2 ms gap between responses, 2500 matches take at least 5 seconds, so the cancel lands in
// the middle of the stream. In the hanging case the archive goes silent after 40 matches, which
// already meets the 20-match condition.
TEST_F(FaultyArchive, ACancelledFindStopsWithinASecondAndKeepsWhatArrived) {
    const struct {
        const char* what;
        bool ignoreCancel;
        int silentAfter;
        bool released; // else aborted
    } cases[] = {
        {"archive that ends on C-CANCEL", false, -1, true},
        {"archive that answers on regardless", true, -1, false},
        {"archive that hangs", true, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveScript script;
        script.acceptedModels = {kStudyFind};
        for (int i = 0; i < 2500; ++i)
            script.matches.push_back(studyMatch("1.2.3." + std::to_string(i), "A"));
        script.responseGap = std::chrono::milliseconds(2);
        script.ignoreCancel = c.ignoreCancel;
        script.silentAfterMatches = c.silentAfter;
        ScriptedArchive archive(script);
        ASSERT_TRUE(archive.ready());
        const DicomPeer peer = peerAt(archive.port());
        StudyRecord* studies = nullptr;
        CancelledOperation query(
            [&] { return kvFendraGetStudyList("KORVA", &peer, nullptr, &studies, nullptr); });
        // Once the answers are flowing (or the archive hangs after its first ones).
        EXPECT_LT(query.cancelWhen([&] { return archive.pendingSent() >= 20; }).count(), 1000);
        EXPECT_EQ(query.result(), 0);
        const int kept = countStudies(studies);
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 2500);
        kvFendraClearStudyList(studies);
        // Waits for the archive's thread so its flags are final before they are read.
        archive.join();
        EXPECT_TRUE(archive.cancelReceived());
        EXPECT_EQ(archive.released(), c.released);
        // When the archive ignores C-CANCEL, the engine has to abort the association itself
        // instead of releasing it.
        EXPECT_EQ(archive.abortedByRequestor(), !c.released);
    }
    // Clears the request so later tests do not start out cancelled.
    fendra::engine::cancellation().reset();
}

TEST_F(FaultyArchive, ACancelledMoveStopsWithinASecond) {
    for (const bool ignoreCancel : {false, true}) {
        SCOPED_TRACE(ignoreCancel ? "archive goes on" : "archive ends on C-CANCEL");
        ArchiveScript script;
        script.acceptedModels = {kStudyFind, kStudyMove};
        // 100 pending responses 50 ms apart would take 5 seconds, which is far longer than the one
        // second allowed after cancelling.
        script.movePending = 100;
        script.responseGap = std::chrono::milliseconds(50);
        script.ignoreCancel = ignoreCancel;
        ScriptedArchive archive(script);
        ASSERT_TRUE(archive.ready());
        const DicomPeer peer = peerAt(archive.port());
        CancelledOperation move(
            [&] { return kvFendraMove("KORVA", &peer, "DEST", nullptr, "1.2", "1.2.3", nullptr); });
        EXPECT_LT(move.cancelWhen([&] { return archive.pendingSent() >= 2; }).count(), 1000);
        EXPECT_EQ(move.result(), 0);
        archive.join();
        EXPECT_TRUE(archive.cancelReceived());
        EXPECT_EQ(archive.released(), !ignoreCancel);
        EXPECT_EQ(archive.abortedByRequestor(), ignoreCancel);
    }
    fendra::engine::cancellation().reset();
}

TEST_F(FaultyArchive, NullArgumentsFailWithoutTraffic) {
    // A non-null value placed in the out-pointer shows that the failing call writes nullptr into
    // it.
    StudyRecord* studies = reinterpret_cast<StudyRecord*>(0x1);
    EXPECT_EQ(kvFendraGetStudyList("KORVA", nullptr, nullptr, &studies, nullptr), 0);
    EXPECT_EQ(studies, nullptr);
    const DicomPeer peer = peerAt(104);
    // A null out-pointer for the list, and below a null move destination, are each expected to
    // return 0.
    EXPECT_EQ(kvFendraGetStudyList("KORVA", &peer, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kvFendraMove("KORVA", &peer, nullptr, nullptr, "1", "2", nullptr), 0);
}

// Setting the patient-root level to 5 returns 5, but the getter then reports 1. Verbose is set
// back to 0 at the end so later tests print nothing extra.
TEST(FendraSwitches, SettersReturnTheirArgument) {
    EXPECT_EQ(kvFendraSetPatientRootLevel(5), 5);
    EXPECT_EQ(kvFendraGetPatientRootLevel(), 1);
    EXPECT_EQ(kvFendraSetPatientRootLevel(0), 0);
    EXPECT_EQ(kvFendraGetPatientRootLevel(), 0);
    EXPECT_EQ(kvFendraSetVerbose(3), 3);
    EXPECT_EQ(kvFendraSetDebug(0), 0);
    kvFendraSetVerbose(0);
}

} // namespace
