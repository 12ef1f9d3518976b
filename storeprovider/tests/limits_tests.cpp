// The association limit and the idle restart: surplus requests are turned away transiently
// without disturbing the running one, a request being taken is not counted as a surplus one,
// and a restart takes changed settings.
#include "providerharness.h"
#include "requestor.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

namespace nimbre::test {
namespace {

constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

TEST(AssociationLimit, SecondAssociationIsRefusedTransientlyAndTheFirstCompletes) {
    korva::test::TempDir fixtures("nimbre-fixture");
    auto images = makeImages(fixtures.path(), 1);
    ASSERT_EQ(images.size(), 1u);
    // Built with 500 ms and 1. The test relies on the first association filling the provider,
    // which the activeAssociations check then shows.
    RunningProvider provider(500ms, 1);
    Requestor first;
    first.propose(kCt, {kExplicitLittle});
    ASSERT_TRUE(first.connect(provider.port()).good());
    // Checked before the second connect, so the refusal below cannot be a race with the first
    // association's negotiation.
    ASSERT_EQ(provider.service().activeAssociations(), 1);

    Requestor second;
    second.propose(kCt, {kExplicitLittle});
    OFCondition cond = second.connect(provider.port());
    // The test expects the second connect to fail with DUL_ASSOCIATIONREJECTED; the condition's
    // text is printed if it does not.
    ASSERT_TRUE(cond == DUL_ASSOCIATIONREJECTED) << cond.text();
    T_ASC_RejectParameters rej = second.rejection();
    // A transient rejection from the presentation-related service provider, for temporary
    // congestion, tells the peer it may try again later.
    EXPECT_EQ(rej.result, ASC_RESULT_REJECTEDTRANSIENT);
    EXPECT_EQ(rej.source, ASC_SOURCE_SERVICEPROVIDER_PRESENTATION_RELATED);
    EXPECT_EQ(rej.reason, ASC_REASON_SP_PRES_TEMPORARYCONGESTION);
    // The two log lines are expected back to back, in one wait.
    EXPECT_TRUE(provider.log.waitFor("** Refusing Association...\n***** Connection refused (too "
                                     "many associations opened)...\n"));

    DcmFileFormat ff;
    ASSERT_TRUE(ff.loadFile(images[0].c_str()).good());
    OFString instance;
    ff.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);
    // Starts at 0xFFFF, so a store that leaves status untouched cannot pass as 0.
    Uint16 status = 0xFFFF;
    ASSERT_TRUE(first.store(*ff.getDataset(), kCt, instance.c_str(), status).good());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(first.release().good());
    EXPECT_TRUE(provider.log.waitFor("** Association Release\n***** Connection closed\n"));
    // After the release, exactly the one instance sent on the first association was written, named
    // CT.<UID>.dcm.
    EXPECT_EQ(provider.receivedFiles(),
              std::vector<fs::path>{provider.destination() /
                                    ("CT." + std::string(instance.c_str()) + ".dcm")});
}

TEST(AssociationLimit, ARequestAWorkerIsAboutToTakeIsNeitherTakenTwiceNorRefused) {
    RunningProvider provider(500ms, 1);
    // With polling stopped, the test drives pollTick by hand and can place two ticks before the
    // worker accepts the request.
    provider.stopPolling();
    BackgroundEcho peer(provider.port());
    // The echo peer's request must be pending on the socket before any tick runs.
    ASSERT_TRUE(provider.requestWaiting());
    // The first tick returns true and hands the waiting request over. The second tick returns
    // false: the same request is neither handed out again nor refused as a surplus one.
    ASSERT_TRUE(provider.service().pollTick());
    // The next tick at once, before the worker can have accepted the request.
    EXPECT_FALSE(provider.service().pollTick());
    EXPECT_TRUE(peer.succeeded()) << provider.log.text();
    // A successful echo, one active association and no "Refusing" anywhere in the log together
    // show the request was served exactly once.
    EXPECT_EQ(provider.service().activeAssociations(), 1);
    EXPECT_TRUE(peer.release().good());
    EXPECT_TRUE(provider.log.waitFor("** Association Release\n***** Connection closed\n"));
    EXPECT_EQ(provider.log.text().find("Refusing"), std::string::npos);
}

TEST(IdleRestart, ReloadsSettingsAndServesWithTheNewDestination) {
    korva::test::TempDir fixtures("nimbre-fixture");
    korva::test::TempDir moved("nimbre-moved");
    auto images = makeImages(fixtures.path(), 1);
    ASSERT_EQ(images.size(), 1u);
    // A fast poll makes the 32 idle polls short.
    RunningProvider provider(50ms);
    // A copy of the current settings with only the destination changed. setReloadedSettings makes
    // it what the next restart reads.
    ProviderSettings next = provider.settings;
    next.DestinationDirectory = moved.path().string();
    provider.setReloadedSettings(next);
    // Checks every 20 ms, for up to 30 s, until at least one restart has been counted.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (provider.reloads() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GT(provider.reloads(), 0);
    // No further restart may race with the association below.
    provider.service().setReconfiguring(true);
    // Waits up to 10 s for the port to accept connections before storescu is started.
    ASSERT_TRUE(korva::test::waitForPort(provider.port(), 10s));
    auto sent =
        tool({"storescu", "127.0.0.1", std::to_string(provider.port()), images[0].string()});
    ASSERT_EQ(sent.exitCode, 0) << sent.output << provider.log.text();
    EXPECT_TRUE(provider.log.waitFor("***** Connection closed\n"));
    // The old destination stays empty, and the one file is found below the moved directory.
    EXPECT_TRUE(provider.receivedFiles().empty());
    EXPECT_EQ(korva::test::dicomFilesBelow(moved.path()).size(), 1u);
}

} // namespace
} // namespace nimbre::test
