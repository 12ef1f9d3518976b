// The store dialog's model: the enabling of its controls by the two run-wide options, the
// remembered values, Store's refusals and the choice it hands to the caller.
#include "viewer/browsers/dicomstoremodel.h"

#include "profile_fixture.h"

namespace tavion::test {
namespace {

class StoreModelTest : public ProfileTest {
protected:
    // storeOptions() keeps the two check-box states for the whole run, so they are reset before
    // and after each test. The two peers are stored out of order, so the sorted list reads alpha,
    // Zeta.
    StoreModelTest()
    {
        storeOptions() = {};
        profile().writeInt("DicomPeers", "Number", 2);
        const char* peers[2][4] = {{"Zeta", "zeta.example", "ZETA", "2000"},
                                   {"alpha", "alpha.example", "ALPHA", "11112"}};
        for (int i = 0; i < 2; ++i) {
            profile().writeString("DicomPeers", QString("PeerName%1").arg(i), peers[i][0]);
            profile().writeString("DicomPeers", QString("PeerHost%1").arg(i), peers[i][1]);
            profile().writeString("DicomPeers", QString("PeerTitle%1").arg(i), peers[i][2]);
            profile().writeString("DicomPeers", QString("PeerPort%1").arg(i), peers[i][3]);
        }
    }
    ~StoreModelTest() override { storeOptions() = {}; }
};

// The two check states and the three enablings, compared as one value; operator<< lets gtest print
// it when a comparison fails.
struct Enabling {
    bool anonymizeChecked, darkenChecked, nameAndId, darkenBox, rectangle;
    friend bool operator==(const Enabling&, const Enabling&) = default;
};

std::ostream& operator<<(std::ostream& out, const Enabling& e)
{
    return out << "anonymize " << e.anonymizeChecked << " darken " << e.darkenChecked
               << " | name/id " << e.nameAndId << " darken box " << e.darkenBox << " rectangle "
               << e.rectangle;
}

Enabling enablingOf(const DicomStoreModel& model)
{
    return {model.anonymizeChecked(), model.darkenChecked(), model.nameAndIdEnabled(),
            model.darkenBoxEnabled(), model.rectangleEnabled()};
}

TEST_F(StoreModelTest, TheCheckBoxesEnableTheirControlsAndKeepTheirStateForTheRun)
{
    DicomStoreModel model(profile(), "TAVION");
    // A fresh run starts unchecked with every control disabled, an empty new name and rectangle
    // fields at "0".
    EXPECT_EQ(enablingOf(model), (Enabling{false, false, false, false, false}));
    EXPECT_EQ(model.newName, "");
    EXPECT_EQ(model.top, "0");
    EXPECT_EQ(model.right, "0");

    enum Click { Anonymize, Darken };
    // Each click is followed by the full expected state. Anonymize governs name, ID and the darken
    // box, while darken alone governs the rectangle, so darken can stay checked while its box is
    // disabled.
    const std::pair<Click, Enabling> sequence[] = {
        {Anonymize, {true, false, true, true, false}},
        {Darken, {true, true, true, true, true}},
        // Anonymize off again: name, ID and the darken box go, the rectangle stays.
        {Anonymize, {false, true, false, false, true}},
        {Darken, {false, false, false, false, false}},
        {Anonymize, {true, false, true, true, false}},
    };
    for (const auto& [click, expected] : sequence) {
        click == Anonymize ? model.toggleAnonymize() : model.toggleDarken();
        EXPECT_EQ(enablingOf(model), expected);
    }
    // The next use of the dialog in the same run starts where this one left.
    EXPECT_EQ(enablingOf(DicomStoreModel(profile(), "TAVION")),
              (Enabling{true, false, true, true, false}));
}

TEST_F(StoreModelTest, StoreRemembersTheValuesAndHandsOnTheSortedPeersChoice)
{
    DicomStoreModel model(profile(), "OWN");
    ASSERT_EQ(model.peers().at(0).name, "alpha");
    EXPECT_EQ(model.selected(), 0) << "an absent LastPeerIndex selects the first line";
    // Index 1 of the sorted list is Zeta, whose host, title and port the choice must carry.
    model.select(1);
    model.toggleAnonymize();
    model.toggleDarken();
    model.newName = "Anon^Ymous";
    model.newId = "ANON-1";
    model.top = "10";
    model.left = "-5";
    // " 40" is read as 40 and remembered as "40", as the next model shows.
    model.bottom = " 40";
    model.right = "300";
    const auto choice = model.store(profile());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->ownTitle, "OWN");
    EXPECT_EQ(choice->host, "zeta.example");
    EXPECT_EQ(choice->calledTitle, "ZETA");
    EXPECT_EQ(choice->port, 2000);
    EXPECT_TRUE(choice->anonymize);
    ASSERT_TRUE(choice->darkenRect());
    EXPECT_EQ(choice->darkenRect()->left, -5);
    EXPECT_EQ(choice->darkenRect()->top, 10);
    EXPECT_EQ(choice->darkenRect()->right, 300);
    EXPECT_EQ(choice->darkenRect()->bottom, 40);

    // A model built from the reread profile shows what store remembered: the selected line, the
    // new name and ID, and the rectangle.
    const DicomStoreModel next(reread(), "OWN");
    EXPECT_EQ(next.selected(), 1);
    EXPECT_EQ(next.newName, "Anon^Ymous");
    EXPECT_EQ(next.newId, "ANON-1");
    EXPECT_EQ(next.top, "10");
    EXPECT_EQ(next.left, "-5");
    EXPECT_EQ(next.bottom, "40");
    EXPECT_EQ(next.right, "300");

    model.toggleDarken();
    EXPECT_FALSE(model.store(profile())->darkenRect()) << "no rectangle without darkening";
}

TEST_F(StoreModelTest, StoreRefusesWithoutWritingAnything)
{
    struct Case {
        const char* name;
        int line;
        bool anonymize;
        QString newName;
        QString newId;
        QString top;
        const char* message; // null: no message at all
    };
    // 64 nines is the longest accepted ID; the case below appends one more to reach 65.
    const QString longestId(64, QLatin1Char('9'));
    const Case cases[] = {
        {"no peer selected", -1, false, "", "", "0", nullptr},
        {"rectangle not a number", 0, false, "", "", "ten", "Please enter an integer."},
        {"ID over 64 characters", 0, true, "Anon", longestId + "9",
         "0", "The new Id is too long: a Patient ID holds at most 64 characters."},
        {"backslash in the name", 0, true, "Anon\\Other", "ID", "0",
         "The new Name and Id cannot contain a backslash (\\)."},
        {"line feed in the ID", 0, true, "Anon", "ID\n2", "0",
         "The new Name and Id can only hold printable Latin-1 characters."},
        {"character beyond Latin-1", 0, true, QString::fromUtf8("Ano\u0144"), "ID", "0",
         "The new Name and Id can only hold printable Latin-1 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.messages.clear();
        // Each case sets the options itself because storeOptions() keeps state across iterations;
        // only the name and ID cases turn anonymisation on.
        storeOptions() = {c.anonymize, false};
        DicomStoreModel model(profile(), "TAVION");
        model.select(c.line);
        model.newName = c.newName;
        model.newId = c.newId;
        model.top = c.top;
        // Every case must be refused outright, with at most the one message listed.
        EXPECT_FALSE(model.store(profile()));
        EXPECT_EQ(messageTexts(), c.message ? std::vector<QString>{c.message}
                                            : std::vector<QString>{});
        // The sentinel defaults show that a refused store wrote neither the anonymization values
        // nor the selected line.
        EXPECT_EQ(reread().readString("Anonymization", "LastName", "absent"), "absent");
        EXPECT_EQ(reread().readInt("DicomPeers", "LastPeerIndex", 77), 77);
    }
}

TEST_F(StoreModelTest, ValuesADataSetHoldsAreAccepted)
{
    // Covers a 64-character ID, Latin-1 letters beyond ASCII and empty values.
    const QString longestId(64, QLatin1Char('9'));
    const std::pair<QString, QString> accepted[] = {
        {"Anon^Ymous", longestId},
        {QString::fromUtf8("Ren\u00e9e^M\u00fcller"), "ID 7"},
        {"", ""},
    };
    for (const auto& [name, id] : accepted)
        EXPECT_FALSE(anonymizationValueProblem(name, id)) << name.toStdString();
    // Without anonymisation the values are not used, so they are not checked either.
    DicomStoreModel model(profile(), "TAVION");
    // The fixture leaves anonymisation off, so this backslash, refused in the cases above, passes.
    model.newName = "Anon\\Other";
    EXPECT_TRUE(model.store(profile()));
    EXPECT_TRUE(ui_.messages.empty());
}

} // namespace
} // namespace tavion::test
