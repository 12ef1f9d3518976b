// Untrusted input and failing storage: unsafe UIDs, a peer cut off mid data set, a data set
// that contradicts its request, a destination that cannot be written. The provider answers
// each with the right status and goes on serving.
#include "providerharness.h"
#include "requestor.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <fstream>
#include <gtest/gtest.h>

namespace nimbre::test {
namespace {

constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

// A CT data set read from a generated image, with the chosen SOP Instance UID.
DcmFileFormat loadImage(const fs::path& file) {
    // A failed load is only a non-fatal EXPECT, so the caller still gets a DcmFileFormat back and
    // the test goes on with it, failing later rather than stopping here.
    DcmFileFormat ff;
    EXPECT_TRUE(ff.loadFile(file.c_str()).good());
    return ff;
}

// Each test gets a fresh fixture directory, one generated image and its own running provider.
// Members are built in declaration order, so the image directory exists before the provider
// starts, and they are destroyed in reverse, the provider first.
class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Exactly one image is asked for. A fatal ASSERT in SetUp makes gtest skip the test body,
        // so no test runs without its image.
        images_ = makeImages(fixtures_.path(), 1, 256);
        ASSERT_EQ(images_.size(), 1u);
    }
    // Opens a fresh echoscu association after the hostile exchange: exit code 0 shows the listener
    // still accepts and answers. On failure, both the tool's output and the provider's whole log
    // are printed.
    void expectStillServing() {
        auto echo = tool({"echoscu", "127.0.0.1", std::to_string(provider_.port())});
        EXPECT_EQ(echo.exitCode, 0) << echo.output << provider_.log.text();
    }
    korva::test::TempDir fixtures_{"nimbre-fixture"};
    std::vector<fs::path> images_;
    RunningProvider provider_;
};

TEST_F(HostileInput, UnsafeUidsAreRefusedAndWriteNothing) {
    // The checks at the end look for a file named x in this directory and in its parent.
    const fs::path outside = provider_.destination().parent_path();
    // Each UID holds a slash, a dot-dot or a letter. Each element is copied into a std::string so
    // that c_str and concatenation work on it.
    for (const std::string uid : {"../../x", "1.2/3", "..", "1.2.3.x"}) {
        SCOPED_TRACE(uid);
        // The image is reloaded on every pass, so each iteration starts from the unmodified data
        // set.
        DcmFileFormat ff = loadImage(images_[0]);
        // The data set and the request carry the same hostile UID, so this refusal is not the
        // mismatch case tested further down.
        ff.getDataset()->putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
        Requestor peer;
        peer.propose(kCt, {kExplicitLittle});
        ASSERT_TRUE(peer.connect(provider_.port()).good());
        Uint16 status = 0;
        // The returned condition covers only the exchange itself; the provider's answer comes back
        // through status.
        ASSERT_TRUE(peer.store(*ff.getDataset(), kCt, uid, status).good());
        EXPECT_EQ(status, 0xC000);
        peer.release();
        // The provider's log line for the refused instance ends with this fragment. Waiting for it
        // keeps the next pass from starting before the provider has finished with this one.
        EXPECT_TRUE(provider_.log.waitFor("instance " + uid + "): nothing written\n"));
    }
    // No file of any name was received across all four attempts.
    EXPECT_TRUE(provider_.receivedFiles().empty());
    // Shared temporary directories may hold an "x" of someone else's; no file of ours may.
    EXPECT_FALSE(fs::is_regular_file(outside / "x"));
    // The same check one level higher up.
    EXPECT_FALSE(fs::is_regular_file(outside.parent_path() / "x"));
    expectStillServing();
}

TEST_F(HostileInput, StorescuFileWithTraversingUidLeavesEverythingOutsideUntouched) {
    // The hostile copy lives in the fixture directory, away from the provider's destination.
    const fs::path hostile = fixtures_ / "hostile.dcm";
    // dcmodify edits the generated image in place, setting tag (0008,0018), the SOP Instance UID,
    // and -nb keeps no backup file.
    auto modified = tool({"dcmodify", "-nb", "-m", "(0008,0018)=../../x", images_[0].string()});
    ASSERT_EQ(modified.exitCode, 0) << modified.output;
    // The copy is made after the edit, so hostile.dcm carries the traversing UID as well.
    fs::copy_file(images_[0], hostile);
    // storescu's exit code is not checked; the test only needs the provider to close the
    // connection and write nothing.
    auto sent = tool({"storescu", "127.0.0.1", std::to_string(provider_.port()), hostile.string()});
    EXPECT_TRUE(provider_.log.waitFor("***** Connection closed\n")) << sent.output;
    EXPECT_TRUE(provider_.receivedFiles().empty());
    EXPECT_FALSE(fs::is_regular_file(provider_.destination().parent_path() / "x"));
    EXPECT_FALSE(fs::is_regular_file(provider_.destination().parent_path().parent_path() / "x"));
    expectStillServing();
}

TEST_F(HostileInput, PeerCutOffInTheMiddleOfADataSetLeavesNoFile) {
    DcmFileFormat ff = loadImage(images_[0]);
    Requestor peer;
    peer.propose(kCt, {kExplicitLittle});
    ASSERT_TRUE(peer.connect(provider_.port()).good());
    Uint16 status = 0;
    // With the extra argument 40000 the test expects store to fail. It then expects the provider
    // to log a failed store and a closed connection, with no file left behind.
    EXPECT_TRUE(peer.store(*ff.getDataset(), kCt, "1.2.3.4", status, 40000).bad());
    // The failure line is awaited before the close line, matching the order the provider logs
    // them.
    EXPECT_TRUE(provider_.log.waitFor("$$ Store SCP Failed\n"));
    EXPECT_TRUE(provider_.log.waitFor("***** Connection closed\n"));
    EXPECT_TRUE(provider_.receivedFiles().empty());
    expectStillServing();
}

TEST_F(HostileInput, DataSetNotMatchingItsRequestIsKeptWithStatusA900) {
    DcmFileFormat ff = loadImage(images_[0]);
    Requestor peer;
    peer.propose(kCt, {kExplicitLittle});
    ASSERT_TRUE(peer.connect(provider_.port()).good());
    Uint16 status = 0;
    ASSERT_TRUE(peer.store(*ff.getDataset(), kCt, "1.2.3.99", status).good());
    EXPECT_EQ(status, 0xA900);
    peer.release();
    EXPECT_TRUE(provider_.log.waitFor("***** Connection closed\n"));
    // The kept file is named from the request's UID, not the data set's, even though the answer is
    // 0xA900.
    EXPECT_EQ(provider_.receivedFiles(),
              std::vector<fs::path>{provider_.destination() / "CT.1.2.3.99.dcm"});
    expectStillServing();
}

TEST_F(HostileInput, InstanceSentAgainReplacesItsEarlierCopyAndLeavesNothingBeside) {
    DcmFileFormat ff = loadImage(images_[0]);
    OFString instance;
    // The data set's own UID is read back, so request and data set agree and the expected file is
    // CT.<that UID>.dcm.
    ff.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);
    const fs::path stored =
        provider_.destination() / ("CT." + std::string(instance.c_str()) + ".dcm");
    // The same instance is sent on two separate associations with only the patient name changed.
    // After each one, exactly one file may exist, and it must hold the latest name.
    for (const char* name : {"FIRST^COPY", "SECOND^COPY"}) {
        SCOPED_TRACE(name);
        ff.getDataset()->putAndInsertString(DCM_PatientName, name);
        Requestor peer;
        peer.propose(kCt, {kExplicitLittle});
        ASSERT_TRUE(peer.connect(provider_.port()).good());
        Uint16 status = 0;
        ASSERT_TRUE(peer.store(*ff.getDataset(), kCt, instance.c_str(), status).good());
        EXPECT_EQ(status, 0);
        peer.release();
        // The response follows the completed file.
        EXPECT_EQ(provider_.receivedFiles(), std::vector<fs::path>{stored});
        // Reading the stored file back shows that the second send replaced the content of the
        // first.
        DcmFileFormat arrived = loadImage(stored);
        OFString patient;
        arrived.getDataset()->findAndGetOFString(DCM_PatientName, patient);
        EXPECT_EQ(patient, name);
    }
    expectStillServing();
}

TEST_F(HostileInput, UnwritableDestinationAnswersA700AndTheAssociationGoesOn) {
    // A regular file sits where the new destination needs a directory, so blocker/sub cannot be
    // created below it.
    const fs::path blocker = provider_.destination() / "not-a-directory";
    std::ofstream(blocker) << "x";
    // The setting is changed while the provider runs; the log line awaited below shows the
    // provider then tries to write below blocker/sub.
    provider_.settings.DestinationDirectory = (blocker / "sub").string();
    DcmFileFormat ff = loadImage(images_[0]);
    OFString instance;
    ff.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);
    Requestor peer;
    peer.propose(kCt, {kExplicitLittle});
    ASSERT_TRUE(peer.connect(provider_.port()).good());
    Uint16 status = 0;
    ASSERT_TRUE(peer.store(*ff.getDataset(), kCt, instance.c_str(), status).good());
    EXPECT_EQ(status, 0xA700);
    // A second store on the same association shows the failed write did not end the association.
    ASSERT_TRUE(peer.store(*ff.getDataset(), kCt, instance.c_str(), status).good());
    EXPECT_EQ(status, 0xA700);
    peer.release();
    EXPECT_TRUE(provider_.log.waitFor("$$ Cannot create image file: " + (blocker / "sub").string() +
                                      "/CT." + instance.c_str() + ".dcm\n"));
    // The blocker is the only file under the destination, so nothing else was written there.
    EXPECT_EQ(provider_.receivedFiles(), std::vector<fs::path>{blocker});
    expectStillServing();
}

} // namespace
} // namespace nimbre::test
