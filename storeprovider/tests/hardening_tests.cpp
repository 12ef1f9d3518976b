// Peers that try to hurt the provider: data sets nested, sized or cut to exhaust it, silent
// connections that would take the association slots, the polling thread against them, and two
// senders racing to store the same instance. After each the provider still serves.
#include "providerharness.h"
#include "rawpeer.h"
#include "requestor.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace nimbre::test {
namespace {

constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

void expectStillServing(RunningProvider& provider) {
    auto echo = tool({"echoscu", "127.0.0.1", std::to_string(provider.port())});
    EXPECT_EQ(echo.exitCode, 0) << echo.output << provider.log.text();
}

struct RefusedDataSet {
    const char* name;
    Bytes dataSet;
    int status;
    const char* logged;
};

// An element out of tag order whose value a PDV boundary cuts: resuming there, the toolkit
// would read the rest of the value as elements of their own, which the structure check never
// saw (here one element that ends with the data set, so that the forged set would be stored).
Bytes outOfOrderAcrossFragments(const std::string& instance) {
    const Bytes start = ctDataSetStart(instance) + explicitElement(0x0010, 0x0010, "PN", "A^B ");
    const std::uint32_t length = 40000;
    const Bytes header = explicitLongHeader(0x0009, 0x1010, "OB", length);
    const std::size_t beforeBoundary = 16000 - start.size() - header.size();
    const auto rest = static_cast<std::uint32_t>(length - beforeBoundary - 12);
    return start + header + Bytes(beforeBoundary, '\0') +
           explicitLongHeader(0x0011, 0x0011, "OB", rest) + Bytes(rest, '\0');
}

Bytes directoryRecord(const std::string& instance, const Bytes& type) {
    const Bytes undefinedItem("\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 8);
    const Bytes itemEnd("\xFE\xFF\x0D\xE0\0\0\0\0", 8);
    const Bytes sequenceEnd("\xFE\xFF\xDD\xE0\0\0\0\0", 8);
    return explicitLongHeader(0x0004, 0x1220, "SQ", 0xFFFFFFFF) + undefinedItem +
           explicitElement(0x0004, 0x1430, "CS", type) + itemEnd + sequenceEnd +
           ctDataSetStart(instance);
}

TEST(HostilePeer, DataSetsThatWouldExhaustTheProviderAreRefusedAndWriteNothing) {
    RunningProvider provider(500ms, 5, [](ProviderSettings& s) { s.MaxDataSetMB = 1; });
    const std::string instance = "1.2.999.5.71.3.9.8.1";
    const RefusedDataSet cases[] = {
        // About 1 MB that a recursive parser would follow 50,000 levels down.
        {"nested 50000 levels", ctDataSetStart(instance) + nestedSequences(50000), 0xC000,
         "sequences nested deeper than allowed"},
        {"nested one level too deep", ctDataSetStart(instance) + nestedSequences(129), 0xC000,
         "sequences nested deeper than allowed"},
        {"element claiming 4 GiB",
         ctDataSetStart(instance) + explicitLongHeader(0x7FE0, 0x0010, "OW", 0xFFFFFFF0) +
             Bytes(4096, '\0'),
         0xA700, "larger than the received data set limit"},
        {"more than the limit sent",
         ctDataSetStart(instance) + explicitLongHeader(0x7FE0, 0x0010, "OW", 2 * 1024 * 1024) +
             Bytes(2 * 1024 * 1024, '\0'),
         0xA700, "larger than the received data set limit"},
        {"element out of order cut by a fragment", outOfOrderAcrossFragments(instance), 0xC000,
         "its encoding cannot be read"},
        // The toolkit throws on a record type this long, leaving what it read behind.
        {"directory record", directoryRecord(instance, Bytes(40, 'P')), 0xC000,
         "its encoding cannot be read"},
    };
    for (const RefusedDataSet& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer(provider.port());
        ASSERT_TRUE(peer.associate());
        ASSERT_TRUE(peer.sendStoreCommand(instance));
        ASSERT_TRUE(peer.sendDataSet(c.dataSet));
        EXPECT_EQ(peer.readStoreStatus(), c.status);
        EXPECT_TRUE(peer.release());
        EXPECT_TRUE(provider.log.waitFor(std::string("(class ") + kCt + ", instance " + instance +
                                         "): " + c.logged + ", nothing written\n"));
        EXPECT_TRUE(provider.receivedFiles().empty());
    }
    // The same association goes on after a refusal: a valid data set behind it is stored.
    RawPeer peer(provider.port());
    ASSERT_TRUE(peer.associate());
    ASSERT_TRUE(peer.sendStoreCommand(instance));
    ASSERT_TRUE(peer.sendDataSet(ctDataSetStart(instance) + nestedSequences(200)));
    EXPECT_EQ(peer.readStoreStatus(), 0xC000);
    ASSERT_TRUE(peer.sendStoreCommand(instance));
    ASSERT_TRUE(peer.sendDataSet(ctDataSetStart(instance) + nestedSequences(3)));
    EXPECT_EQ(peer.readStoreStatus(), 0);
    EXPECT_TRUE(peer.release());
    EXPECT_EQ(provider.receivedFiles(),
              std::vector<fs::path>{provider.destination() / ("CT." + instance + ".dcm")});
    expectStillServing(provider);
}

TEST(HostilePeer, PeerSilentInTheMiddleOfADataSetIsAbortedAfterTheNetworkTimeout) {
    RunningProvider provider(500ms, 5, [](ProviderSettings& s) { s.NetworkTimeout = 1; });
    const std::string instance = "1.2.999.5.71.3.9.8.2";
    RawPeer peer(provider.port());
    ASSERT_TRUE(peer.associate());
    ASSERT_TRUE(peer.sendStoreCommand(instance));
    ASSERT_TRUE(peer.sendDataSet(ctDataSetStart(instance) +
                                     explicitLongHeader(0x7FE0, 0x0010, "OW", 100000) +
                                     Bytes(40000, '\0'),
                                 false));
    EXPECT_TRUE(peer.closedByProvider());
    EXPECT_TRUE(provider.log.waitFor("$$ Store SCP Failed\n"));
    EXPECT_TRUE(provider.log.waitFor("***** Connection closed\n"));
    EXPECT_TRUE(provider.receivedFiles().empty());
    expectStillServing(provider);
}

TEST(HostilePeer, SilentConnectionsTakeNoSlotAndAreClosedAfterTheirTimeout) {
    RunningProvider provider(500ms, 5, [](ProviderSettings& s) { s.ArtimTimeout = 2; });
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < provider.settings.MaxNbAss; ++i) {
        silent.push_back(std::make_unique<RawPeer>(provider.port()));
        ASSERT_TRUE(silent.back()->connected());
    }
    korva::test::TempDir fixtures("nimbre-fixture");
    auto images = makeImages(fixtures.path(), 1);
    ASSERT_EQ(images.size(), 1u);
    auto sent =
        tool({"storescu", "127.0.0.1", std::to_string(provider.port()), images[0].string()});
    EXPECT_EQ(sent.exitCode, 0) << sent.output << provider.log.text();
    EXPECT_EQ(provider.receivedFiles().size(), 1u);
    EXPECT_EQ(provider.log.text().find("Refusing"), std::string::npos);
    for (auto& peer : silent)
        EXPECT_TRUE(peer->closedByProvider());
}

TEST(HostilePeer, PollingNeverWaitsOnASilentPeer) {
    RunningProvider provider(500ms, 1, [](ProviderSettings& s) { s.ArtimTimeout = 30; });
    provider.stopPolling();
    // One association holds the only slot; then silent connections pile up behind it.
    BackgroundEcho holder(provider.port());
    ASSERT_TRUE(provider.requestWaiting());
    provider.service().pollTick();
    ASSERT_TRUE(holder.succeeded());
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 40; ++i)
        silent.push_back(std::make_unique<RawPeer>(provider.port()));
    for (int tick = 0; tick < 60; ++tick) {
        // A tick that read a silent peer's request would wait the 30 s request time-out.
        auto done = std::async(std::launch::async, [&] { provider.service().pollTick(); });
        ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "tick " << tick;
    }
    // A surplus request that does arrive is refused on its worker, the silent connections
    // before it in the queue closed.
    silent.clear();
    Requestor surplus;
    surplus.propose(kCt, {kExplicitLittle});
    auto refused = std::async(std::launch::async, [&] { return surplus.connect(provider.port()); });
    while (refused.wait_for(20ms) != std::future_status::ready)
        provider.service().pollTick();
    EXPECT_TRUE(refused.get() == DUL_ASSOCIATIONREJECTED);
    EXPECT_TRUE(holder.release().good());
}

TEST(HostilePeer, TwoSendersStoringTheSameInstanceLeaveOneCompleteCopy) {
    korva::test::TempDir fixtures("nimbre-fixture");
    auto images = makeImages(fixtures.path(), 1, 128);
    ASSERT_EQ(images.size(), 1u);
    RunningProvider provider(50ms);
    DcmFileFormat source;
    ASSERT_TRUE(source.loadFile(images[0].c_str()).good());
    OFString instance;
    source.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);
    const fs::path stored = provider.destination() / ("CT." + std::string(instance.c_str()) + ".dcm");
    const Uint16* sourcePixels = nullptr;
    unsigned long pixelCount = 0;
    ASSERT_TRUE(source.getDataset()->findAndGetUint16Array(DCM_PixelData, sourcePixels, &pixelCount).good());
    const std::vector<Uint16> expectedPixels(sourcePixels, sourcePixels + pixelCount);

    // Each sender's copy is made here: copying walks the source's element lists, whose cursor
    // two threads must not move at once.
    DcmFileFormat firstCopy(source);
    firstCopy.getDataset()->putAndInsertString(DCM_PatientName, "FIRST^SENDER");
    DcmFileFormat secondCopy(source);
    secondCopy.getDataset()->putAndInsertString(DCM_PatientName, "SECOND^SENDER");
    auto sender = [&](DcmFileFormat* copy) {
        Requestor peer;
        peer.propose(kCt, {kExplicitLittle});
        if (peer.connect(provider.port()).bad())
            return 0;
        int stored = 0;
        for (int i = 0; i < 100; ++i) {
            Uint16 status = 0xFFFF;
            if (peer.store(*copy->getDataset(), kCt, instance.c_str(), status).good() &&
                status == 0)
                ++stored;
        }
        peer.release();
        return stored;
    };
    auto first = std::async(std::launch::async, sender, &firstCopy);
    auto second = std::async(std::launch::async, sender, &secondCopy);
    // Whenever the file is there meanwhile, it is one sender's whole copy.
    int looks = 0;
    while (first.wait_for(0s) != std::future_status::ready ||
           second.wait_for(0s) != std::future_status::ready) {
        DcmFileFormat seen;
        if (fs::exists(stored)) {
            ASSERT_TRUE(seen.loadFile(stored.c_str()).good());
            OFString patient;
            seen.getDataset()->findAndGetOFString(DCM_PatientName, patient);
            EXPECT_TRUE(patient == "FIRST^SENDER" || patient == "SECOND^SENDER") << patient;
            ++looks;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(first.get(), 100);
    EXPECT_EQ(second.get(), 100);
    EXPECT_GT(looks, 0);
    EXPECT_EQ(provider.receivedFiles(), std::vector<fs::path>{stored});
    auto listing = tool({"dcmdump", "-M", "+P", "0010,0010", stored.string()});
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_NE(listing.output.find("SENDER"), std::string::npos) << listing.output;
    DcmFileFormat final;
    ASSERT_TRUE(final.loadFile(stored.c_str()).good());
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(final.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).good());
    EXPECT_EQ(std::vector<Uint16>(pixels, pixels + count), expectedPixels);
}

} // namespace
} // namespace nimbre::test
