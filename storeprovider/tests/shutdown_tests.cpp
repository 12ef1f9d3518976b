// Program end: the listener closes first, so no new connection waits through the grace; running
// associations finish within the grace or are aborted, a worker started just before still gets
// its association, and a peer that never sends its request cannot hold the end up.
#include "providerharness.h"
#include "rawpeer.h"
#include "requestor.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

namespace nimbre::test {
namespace {

constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

bool refusedWithin(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (RawPeer(port).refused())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(Shutdown, RefusesNewConnectionsAtOnceWhileTheRunningTransferCompletes) {
    korva::test::TempDir fixtures("nimbre-fixture");
    auto images = makeImages(fixtures.path(), 1);
    ASSERT_EQ(images.size(), 1u);
    DcmFileFormat image;
    ASSERT_TRUE(image.loadFile(images[0].c_str()).good());
    OFString instance;
    image.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);

    RunningProvider provider;
    Requestor running;
    running.propose(kCt, {kExplicitLittle});
    ASSERT_TRUE(running.connect(provider.port()).good());
    provider.stopPolling();
    // A grace far longer than the wait below: a refusal seen there comes from the closed
    // listener, not from the end of the grace.
    std::thread ending([&] { provider.service().shutdown(120s); });
    EXPECT_TRUE(refusedWithin(provider.port(), 60s));
    Uint16 status = 0xFFFF;
    EXPECT_TRUE(running.store(*image.getDataset(), kCt, instance.c_str(), status).good());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(running.release().good());
    ending.join();
    EXPECT_EQ(provider.receivedFiles(),
              std::vector<fs::path>{provider.destination() /
                                    ("CT." + std::string(instance.c_str()) + ".dcm")});
    EXPECT_NE(provider.log.text().find("** Association Release\n***** Connection closed\n"),
              std::string::npos);
}

TEST(Shutdown, AbortsWhatStillRunsAfterTheGrace) {
    RunningProvider provider;
    BackgroundEcho running(provider.port());
    ASSERT_TRUE(running.succeeded());
    RawPeer silent(provider.port());
    ASSERT_TRUE(silent.connected());
    // Its worker waits for a request that never comes; it holds no association slot.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(provider.service().activeAssociations(), 1);
    provider.stopPolling();
    provider.service().shutdown(100ms);
    EXPECT_EQ(provider.service().activeAssociations(), 0);
    EXPECT_TRUE(silent.closedByProvider());
    EXPECT_TRUE(running.release().bad());
}

TEST(Shutdown, AWorkerStartedJustBeforeStillGetsItsAssociation) {
    RunningProvider provider;
    provider.stopPolling();
    BackgroundEcho late(provider.port(), BackgroundEcho::Then::Release);
    ASSERT_TRUE(provider.requestWaiting());
    ASSERT_TRUE(provider.service().pollTick());
    // At once, before the worker can have accepted: closing the listener now would reset the
    // request still waiting in its queue.
    provider.service().shutdown(120s);
    EXPECT_TRUE(late.succeeded()) << provider.log.text();
    EXPECT_NE(provider.log.text().find("** Association Release\n***** Connection closed\n"),
              std::string::npos);
}

} // namespace
} // namespace nimbre::test
