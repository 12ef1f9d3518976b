// The peer registry and the peers dialog's model: reading "DicomPeers", the sorted list, Add,
// Update, Remove, Test's refusals and what OK writes.
#include "viewer/browsers/dicomparamsmodel.h"

#include "profile_fixture.h"

namespace tavion::test {
namespace {

using PeersTest = ProfileTest;

// Writes Number and the per-index keys separately, so a test can store a Number that disagrees
// with the rows, an empty name or a port that is no number; ports are stored as strings.
void storePeers(platform::Profile& profile, int number,
                const std::vector<std::array<const char*, 4>>& peers)
{
    profile.writeInt("DicomPeers", "Number", number);
    for (std::size_t i = 0; i < peers.size(); ++i) {
        profile.writeString("DicomPeers", QString("PeerName%1").arg(i), peers[i][0]);
        profile.writeString("DicomPeers", QString("PeerHost%1").arg(i), peers[i][1]);
        profile.writeString("DicomPeers", QString("PeerTitle%1").arg(i), peers[i][2]);
        profile.writeString("DicomPeers", QString("PeerPort%1").arg(i), peers[i][3]);
    }
}

QStringList namesOf(const std::vector<DicomPeer>& peers)
{
    QStringList names;
    for (const DicomPeer& peer : peers)
        names << peer.name;
    return names;
}

// With nothing stored, no line is selected (-1) and the own title falls back to TAVION.
TEST_F(PeersTest, AnEmptyRegistryShowsNoPeerAndTheDefaultOwnTitle)
{
    const DicomParamsModel model(profile());
    EXPECT_TRUE(model.peers().empty());
    EXPECT_EQ(model.selected(), -1);
    EXPECT_EQ(model.ownTitle(), "TAVION");
}

TEST_F(PeersTest, PeersAreStoredInCaseInsensitiveOrderWithTheSelectedIndex)
{
    // Added as Zeta, alpha, Beta, the lines sort case-insensitively to alpha, Beta, Zeta, so Beta
    // lands at index 1; its port comes back as the string "4242".
    DicomParamsModel model(profile());
    model.add({"Zeta", "zeta.example", "ZETA", 104});
    model.add({"alpha", "alpha.example", "ALPHA", 11112});
    model.add({"Beta", "beta.example", "BETA", 4242});
    EXPECT_EQ(model.selected(), 1) << "the peer added last is selected";
    EXPECT_EQ(model.shown(), (DicomPeer{"Beta", "beta.example", "BETA", "4242"}));
    model.accept(profile());

    const auto stored = reread();
    EXPECT_EQ(stored.readInt("DicomPeers", "Number", 0), 3);
    EXPECT_EQ(stored.readString("DicomPeers", "PeerName0", ""), "alpha");
    EXPECT_EQ(stored.readString("DicomPeers", "PeerName1", ""), "Beta");
    EXPECT_EQ(stored.readString("DicomPeers", "PeerName2", ""), "Zeta");
    EXPECT_EQ(stored.readString("DicomPeers", "PeerPort0", ""), "11112");
    EXPECT_EQ(stored.readString("DicomPeers", "PeerTitle2", ""), "ZETA");
    EXPECT_EQ(stored.readInt("DicomPeers", "LastPeerIndex", 99), 1);
    EXPECT_EQ(stored.readString("Settings", "MyAETitle", ""), "TAVION");
}

TEST_F(PeersTest, ReadingStopsAtTheFirstEmptyNameAndOkRewritesTheNumber)
{
    // Number says 3, but the empty second name ends the reading, so the third row is never
    // reached.
    storePeers(profile(), 3,
               {{"First", "h0", "T0", "104"}, {"", "h1", "T1", "105"}, {"Third", "h2", "T2", "106"}});
    DicomParamsModel model(profile());
    EXPECT_EQ(namesOf(model.peers()), QStringList{"First"});
    model.accept(profile());
    EXPECT_EQ(reread().readInt("DicomPeers", "Number", 0), 1);
}

TEST_F(PeersTest, RemovingTheLastOfThreeLeavesItsOldValuesUnread)
{
    storePeers(profile(), 3,
               {{"A", "h0", "T0", "104"}, {"B", "h1", "T1", "105"}, {"C", "h2", "T2", "106"}});
    profile().writeInt("DicomPeers", "LastPeerIndex", 2);
    DicomParamsModel model(profile());
    EXPECT_EQ(model.shown().name, "C");
    model.remove();
    EXPECT_EQ(model.selected(), -1);
    EXPECT_EQ(model.shown(), DicomPeer{}) << "the details are emptied";
    model.accept(profile());

    // Accept lowers Number to 2 without erasing PeerName2, so "C" is still in the profile, but
    // readDicomPeers, which goes by Number, no longer returns it.
    const auto stored = reread();
    EXPECT_EQ(stored.readInt("DicomPeers", "Number", 0), 2);
    EXPECT_EQ(stored.readString("DicomPeers", "PeerName2", ""), "C");
    EXPECT_EQ(namesOf(readDicomPeers(stored)), (QStringList{"A", "B"}));
    EXPECT_EQ(stored.readInt("DicomPeers", "LastPeerIndex", 99), -1);
}

TEST_F(PeersTest, LastPeerIndexSelectsItsLineOrNothing)
{
    struct Case {
        int lastPeerIndex; // 1000: absent
        int selected;
    };
    // The absent case must come first: the profile is not reset between iterations, so a
    // LastPeerIndex written by a later case would persist. An index past the last line (2 of 2)
    // selects nothing, like -1.
    const Case cases[] = {{1000, 0}, {1, 1}, {-1, -1}, {2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPeerIndex);
        storePeers(profile(), 2, {{"A", "h0", "T0", "104"}, {"B", "h1", "T1", "105"}});
        if (c.lastPeerIndex != 1000)
            profile().writeInt("DicomPeers", "LastPeerIndex", c.lastPeerIndex);
        const DicomParamsModel model(profile());
        EXPECT_EQ(model.selected(), c.selected);
        EXPECT_EQ(model.shown().name, c.selected < 0 ? "" : (c.selected == 0 ? "A" : "B"));
    }
}

TEST_F(PeersTest, AnErasedOwnTitleIsStoredEmpty)
{
    DicomParamsModel model(profile());
    model.setOwnTitle("");
    model.accept(profile());
    // An erased title is stored as an empty string rather than removed, so reading it back does
    // not fall back to TAVION.
    EXPECT_EQ(reread().readString("Settings", "MyAETitle", "absent"), "");
    EXPECT_EQ(readOwnAETitle(reread()), "");
}

TEST_F(PeersTest, UpdateMovesTheLineToItsPlaceAndKeepsItSelected)
{
    storePeers(profile(), 3,
               {{"Alpha", "h0", "T0", "104"}, {"Beta", "h1", "T1", "105"}, {"Gamma", "h2", "T2", "x"}});
    profile().writeInt("DicomPeers", "LastPeerIndex", 0);
    DicomParamsModel model(profile());
    ASSERT_EQ(model.fieldsForUpdate()->name, "Alpha");
    // Renaming Alpha to Omega moves it from the first line to the last, index 2, and the selection
    // follows it there.
    model.update({"Omega", "omega.example", "OMEGA", 2000});
    EXPECT_EQ(namesOf(model.peers()), (QStringList{"Beta", "Gamma", "Omega"}));
    EXPECT_EQ(model.selected(), 2);
    EXPECT_EQ(model.shown(), (DicomPeer{"Omega", "omega.example", "OMEGA", "2000"}));

    // A stored port that is not a number is offered as 104.
    model.select(1);
    // After the move, index 1 is Gamma, the row stored with port "x".
    EXPECT_EQ(model.fieldsForUpdate()->port, 104);
}

TEST_F(PeersTest, ActionsWithoutASelectionDoNothing)
{
    storePeers(profile(), 1, {{"A", "h0", "T0", "104"}});
    // -1 leaves one peer loaded but none selected, so each action below must change nothing and
    // show no message.
    profile().writeInt("DicomPeers", "LastPeerIndex", -1);
    DicomParamsModel model(profile());
    EXPECT_FALSE(model.fieldsForUpdate());
    model.update({"X", "x", "X", 1});
    model.remove();
    EXPECT_FALSE(model.testRequest());
    EXPECT_EQ(namesOf(model.peers()), QStringList{"A"});
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PeersTest, TestTakesTheOwnTitleAsEditedAndRefusesAPortThatIsNoNumber)
{
    storePeers(profile(), 2,
               {{"Archive", "pacs.example", "PACS", " 4242"}, {"Broken", "h", "T", "port"}});
    DicomParamsModel model(profile());
    model.setOwnTitle("EDITED");
    // Archive's port " 4242" has a leading space and still reads as 4242; the own title is taken
    // from the edited value, not from the profile.
    const auto request = model.testRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ownTitle, "EDITED");
    EXPECT_EQ(request->calledTitle, "PACS");
    EXPECT_EQ(request->host, "pacs.example");
    EXPECT_EQ(request->port, 4242);
    EXPECT_TRUE(ui_.messages.empty());

    model.select(1);
    // Broken's port "port" is refused, and the refusal is reported by exactly one message.
    EXPECT_FALSE(model.testRequest());
    EXPECT_EQ(messageTexts(), std::vector<QString>{"Verification error !"});
}

TEST_F(PeersTest, TheEditDialogRefusesAnEmptyNameAndAPortThatIsNoInteger)
{
    struct Case {
        const char* name;
        const char* port;
        const char* message; // null: accepted
    };
    // Surrounding spaces and a negative number pass the integer check; an empty port is refused
    // like any other non-integer.
    const Case cases[] = {
        {"Archive", " 105 ", nullptr},
        {"Archive", "-1", nullptr},
        {"", "104", "Please enter a peer name."},
        {"Archive", "abc", "Please enter an integer."},
        {"Archive", "104x", "Please enter an integer."},
        {"Archive", "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.port);
        // Messages are cleared per case, so each expectation sees only the messages of its own
        // case.
        ui_.messages.clear();
        const auto fields = checkedPeerFields(c.name, "host", c.port, "TITLE");
        EXPECT_EQ(fields.has_value(), c.message == nullptr);
        EXPECT_EQ(messageTexts(), c.message ? std::vector<QString>{c.message}
                                            : std::vector<QString>{});
    }
}

TEST_F(PeersTest, TheQueryRetrieveReadingTakes104ForAnAbsentPort)
{
    profile().writeInt("DicomPeers", "Number", 1);
    profile().writeString("DicomPeers", "PeerName0", "NoPort");
    // The optional second argument is the fallback for a missing PeerPort key; without it, the
    // port reads as an empty string.
    EXPECT_EQ(readDicomPeers(profile(), "104").at(0).port, "104");
    EXPECT_EQ(readDicomPeers(profile()).at(0).port, "");
}

} // namespace
} // namespace tavion::test
