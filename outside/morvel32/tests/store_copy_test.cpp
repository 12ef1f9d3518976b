// A modified copy saved with option 0 is accepted by a real storage peer (DCMTK's storescp),
// in the encoding it was read in, compressed or not.
#include "contracts/morvel32.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace morvel::test;

// Builds two sources, an implicit little endian image and a JPEG copy of an eight-bit image made
// by dcmcjpeg, then starts storescp on a free loopback port. It sends a modified copy of each
// source and checks that every file storescp filed carries the changed patient name.
TEST(StoreModifiedCopy, StorescpReceivesTheCopyWithItsChanges) {
    korva::test::TempDir dir("morvel-store");
    std::filesystem::create_directory(dir / "received");
    writeImage(dir / "implicit.dcm", EXS_LittleEndianImplicit);
    writeEightBitImage(dir / "native8.dcm", 64, 64, 2);
    ASSERT_TRUE(
        runTool({"dcmcjpeg", "+eb", (dir / "native8.dcm").string(), (dir / "jpeg.dcm").string()}));

    const int port = korva::test::freeLoopbackPort();
    korva::test::ChildProcess storescp({"storescp", "-aet", "STORESCP", "-od",
                                        (dir / "received").string(), "+xa", std::to_string(port)},
                                       (dir / "storescp.log").string());
    // The sends below need storescp to be listening already; without this wait the first storescu
    // call could race its start-up.
    ASSERT_TRUE(korva::test::waitForPort(port));

    // storescu proposes JPEG baseline only when told to (-xy).
    const std::pair<const char*, const char*> sources[] = {{"implicit.dcm", "-xi"},
                                                           {"jpeg.dcm", "-xy"}};
    for (const auto& [source, proposal] : sources) {
        SCOPED_TRACE(source);
        // Each source is reopened, so its patient name and instance UID are changed on a fresh
        // tree.
        Tree root(dcOpenDataSetFile((dir / source).c_str(), dcOpenEverything));
        ASSERT_TRUE(root);
        std::string name = "Sent^Copy";
        ASSERT_TRUE(root->FindNode(dcPatientName)
                        ->SetValue(name.data(), static_cast<unsigned>(name.size())));
        // A new instance UID: the peer files each instance under its own name.
        const std::string uid = std::string(kSopUid) + "." + std::to_string(std::strlen(source));
        // The UID built above ends in the source name's length, 12 for implicit.dcm and 8 for
        // jpeg.dcm, so the two copies differ.
        ASSERT_TRUE(root->InsertNode(dcSOPInstanceUID, const_cast<char*>(uid.data()),
                                     static_cast<unsigned>(uid.size())));
        const auto copy = dir / (std::string("copy-") + source);
        // The copy keeps the source's encoding, so storescu must propose that syntax, which is why
        // each source has its own proposal flag.
        ASSERT_TRUE(root->SaveDataSetAs(copy.c_str(), dcSaveModifiedCopy));
        EXPECT_TRUE(runTool({"storescu", "-v", proposal, "-aet", "KORVA", "-aec", "STORESCP",
                             "127.0.0.1", std::to_string(port), copy.string()}));
    }
    // storescp is stopped before its directory is listed, so the listing sees only what it has
    // finished writing.
    storescp.stop();

    int received = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "received")) {
        Tree root(dcOpenDataSetFile(entry.path().c_str(), dcOpenAttributes));
        ASSERT_TRUE(root) << entry.path();
        // Zero-filled, so the name stays terminated even if GetValue writes nothing.
        char name[64] = {};
        root->FindNode(dcPatientName)->GetValue(name, sizeof name);
        EXPECT_STREQ(name, "Sent^Copy");
        ++received;
    }
    // One file per source: a failed send or an extra file both change the count.
    EXPECT_EQ(received, 2);
}

} // namespace
