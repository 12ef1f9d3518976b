// Peer list strings from a host program: well-formed entries kept in order, malformed ones
// skipped, and nothing read or written beyond the limits whatever the input.
#include "queryretrieve/engine/peerlist.h"

#include <gtest/gtest.h>

#include <string>

using fendra::engine::parsePeerList;

namespace {

// One entry string and what parsing it must give; when `kept` is false the field values are never
// compared.
struct EntryCase {
    const char* text;
    bool kept;
    const char* name;
    const char* host;
    int port;
    const char* aeTitle;
};

class PeerEntry : public testing::TestWithParam<EntryCase> {};

// Each case must give exactly one peer or none, so a malformed entry can never turn into a partial
// record.
TEST_P(PeerEntry, ParsesAsTheScanFormatWould) {
    const EntryCase& c = GetParam();
    const auto peers = parsePeerList(c.text);
    ASSERT_EQ(peers.size(), c.kept ? 1u : 0u) << c.text;
    if (!c.kept)
        return;
    EXPECT_STREQ(peers[0].name, c.name);
    EXPECT_STREQ(peers[0].host, c.host);
    EXPECT_EQ(peers[0].port, c.port);
    EXPECT_STREQ(peers[0].aeTitle, c.aeTitle);
}

// The trailing backslash is optional, a space before the port still reads 4242, the AE title stops
// at its first space, and a negative port is kept. An entry is dropped for an empty name, host or
// AE title, a non-numeric port, a missing star, no stars, or a port too large for an int.
INSTANTIATE_TEST_SUITE_P(
    Entries, PeerEntry,
    testing::Values(EntryCase{"Archive*pacs*104*ARCHIVE\\", true, "Archive", "pacs", 104, "ARCHIVE"},
                    EntryCase{"Archive*pacs*104*ARCHIVE", true, "Archive", "pacs", 104, "ARCHIVE"},
                    EntryCase{"My PACS*10.0.0.1* 4242*AE ONE\\", true, "My PACS", "10.0.0.1", 4242,
                              "AE"},
                    EntryCase{"A*h*-3*X", true, "A", "h", -3, "X"},
                    EntryCase{"*pacs*104*ARCHIVE\\", false, "", "", 0, ""},
                    EntryCase{"Archive**104*ARCHIVE\\", false, "", "", 0, ""},
                    EntryCase{"Archive*pacs*104*\\", false, "", "", 0, ""},
                    EntryCase{"Archive*pacs*port*ARCHIVE\\", false, "", "", 0, ""},
                    EntryCase{"Archive*pacs*104ARCHIVE\\", false, "", "", 0, ""},
                    EntryCase{"no stars at all\\", false, "", "", 0, ""},
                    EntryCase{"Archive*pacs*99999999999999999999*ARCHIVE", false, "", "", 0, ""}));

// The backslash separates entries, and a dropped entry, whether for its port or its empty name,
// does not stop the ones after it.
TEST(PeerList, DropsBadEntriesAndKeepsTheFollowingOnes) {
    const auto peers = parsePeerList("First*h1*1*AE1\\Bad*h2*x*AE2\\*h3*3*AE3\\Last*h4*4*AE4");
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_STREQ(peers[0].name, "First");
    EXPECT_STREQ(peers[1].name, "Last");
    EXPECT_EQ(peers[1].port, 4);
}

// With 100-character fields the name and host keep 29 characters and the AE title 31.
TEST(PeerList, CutsLongFieldsToTheRecordWidths) {
    const std::string name(100, 'n');
    const std::string host(100, 'h');
    const std::string ae(100, 'a');
    const auto peers = parsePeerList((name + "*" + host + "*104*" + ae + "\\").c_str());
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(std::string(peers[0].name), name.substr(0, 29));
    EXPECT_EQ(std::string(peers[0].host), host.substr(0, 29));
    EXPECT_EQ(std::string(peers[0].aeTitle), ae.substr(0, 31));
}

TEST(PeerList, EmptyAndNullStringsGiveNoPeers) {
    EXPECT_TRUE(parsePeerList(nullptr).empty());
    EXPECT_TRUE(parsePeerList("").empty());
    EXPECT_TRUE(parsePeerList("\\\\\\").empty());
}

// Entries of 9 characters are added until the length reaches 2035, giving 227 entries and 2043
// characters, and four x's fill up to 2047. Read past the limit, xxxx*h*1*AE would be a valid
// peer, so only a cut at 2047 leaves exactly 227 peers and never reaches Past or the entries after
// it.
TEST(PeerList, ReadsOnlyTheFirst2047Characters) {
    std::string text;
    while (text.size() < 2047 - 12)
        text += "N*h*1*AE\\";
    const std::size_t keptEntries = text.size() / 9;
    text += std::string(2047 - text.size(), 'x'); // a broken entry up to the limit
    text += "*h*1*AE\\Past*h*1*AE\\";
    for (int i = 0; i < 10000; ++i)
        text += "More*h*1*AE\\";
    const auto peers = parsePeerList(text.c_str());
    EXPECT_EQ(peers.size(), keptEntries);
}

} // namespace
