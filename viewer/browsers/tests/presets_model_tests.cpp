// The presets dialog's model: the modality's lines, the edited preset, the name line that moves
// to the end, New, Remove, OK on the working copy and "Invalid Preset Name".
#include "viewer/browsers/presetsmodel.h"

#include "profile_fixture.h"

namespace tavion::test {
namespace {

using PresetsModelTest = ProfileTest;

// Position of a modality in PresetsModel::modalities(), narrowed to int for chooseModality;
// QStringList::indexOf gives -1 when it is absent.
int indexOf(const char* modality)
{
    return static_cast<int>(PresetsModel::modalities().indexOf(modality));
}

TEST_F(PresetsModelTest, OpensOnCtWithItsFirstPresetAndNeverShowsDefault)
{
    // builtInPresets also holds the "*" Default entry, which the model never lists under any
    // modality.
    PresetsModel model(builtInPresets());
    EXPECT_EQ(PresetsModel::modalities(),
              (QStringList{"CT", "MR", "CR", "US", "XA", "NM", "RF", "DS", "DX"}));
    EXPECT_EQ(model.modality(), 0);
    EXPECT_EQ(model.lines(),
              (QStringList{"Crane", "Abdomen", "Pelvis", "Mediastinum", "Bone", "Lung"}));
    EXPECT_EQ(model.selectedLine(), 0);
    EXPECT_EQ(model.name(), "Crane");
    EXPECT_EQ(model.width(), "100");
    EXPECT_EQ(model.level(), "35");
    EXPECT_TRUE(model.editsEnabled());
    EXPECT_TRUE(model.unitsVisible());
    // The focus request is handed out once: the first call takes it and the second returns false.
    EXPECT_TRUE(model.takeNameFocusRequest());
    EXPECT_FALSE(model.takeNameFocusRequest());

    for (int m = 0; m < PresetsModel::modalities().size(); ++m) {
        model.chooseModality(m);
        EXPECT_FALSE(model.lines().contains("Default"));
        // Units are shown only for CT, the modality at index 0.
        EXPECT_EQ(model.unitsVisible(), m == 0);
    }
}

TEST_F(PresetsModelTest, NewOnAModalityWithoutPresetsMakesAndSelectsItsFirst)
{
    PresetsModel model(builtInPresets());
    // US has no built-in presets, so nothing is selected and edits are disabled.
    model.chooseModality(indexOf("US"));
    EXPECT_TRUE(model.lines().isEmpty());
    EXPECT_EQ(model.selectedLine(), -1);
    EXPECT_FALSE(model.editsEnabled());
    EXPECT_EQ(model.name(), "");
    EXPECT_EQ(model.width(), "0");

    model.newPreset();
    EXPECT_EQ(model.lines(), QStringList{"New US Preset"});
    EXPECT_EQ(model.selectedLine(), 0);
    EXPECT_EQ(model.name(), "New US Preset");
    // A new preset is named "New <modality> Preset" with width 256 and level 128.
    EXPECT_EQ(model.width(), "256");
    EXPECT_EQ(model.level(), "128");
    EXPECT_TRUE(model.editsEnabled());
    std::vector<WindowPreset> target;
    ASSERT_TRUE(model.accept(target));
    EXPECT_EQ(target.back(), (WindowPreset{"US", "New US Preset", 256, 128}));
    // accept fills the target with the whole working list, so it holds the built-in presets plus
    // the new one.
    EXPECT_EQ(target.size(), builtInPresets().size() + 1);
}

TEST_F(PresetsModelTest, TypingANameMovesTheLineToTheEndAndTheListKeepsItsOrder)
{
    PresetsModel model(builtInPresets());
    model.selectLine(1); // Abdomen
    // Only the first edit moves the line; further edits keep the preset at the end, index 5.
    model.editName("Abdo");
    model.editName("Abdomen wide");
    model.editWidth("350");
    EXPECT_EQ(model.lines(), (QStringList{"Crane", "Pelvis", "Mediastinum", "Bone", "Lung",
                                          "Abdomen wide"}));
    EXPECT_EQ(model.selectedLine(), 5);
    // Leaving the preset commits it; the working list keeps the file's order.
    model.selectLine(0);
    std::vector<WindowPreset> target;
    ASSERT_TRUE(model.accept(target));
    // In the working list Abdomen keeps its place at index 2, after Default and Crane, with the
    // new name and width and its old level of 45.
    EXPECT_EQ(target.at(2), (WindowPreset{"CT", "Abdomen wide", 350, 45}));

    // A model opened on the accepted list shows the file's order again, not the edit order.
    PresetsModel reopened(target);
    EXPECT_EQ(reopened.lines(), (QStringList{"Crane", "Abdomen wide", "Pelvis", "Mediastinum",
                                             "Bone", "Lung"}));
}

TEST_F(PresetsModelTest, AnErasedNameCannotBeLeft)
{
    enum Action { OtherModality, OtherLine, New, Ok };
    for (Action action : {OtherModality, OtherLine, New, Ok}) {
        SCOPED_TRACE(action);
        ui_.messages.clear();
        PresetsModel model(builtInPresets());
        model.selectLine(2); // Pelvis
        model.editName("");
        const QStringList linesBefore = model.lines();
        // Preloaded with one entry so that a refused accept can be seen to leave the target
        // untouched.
        std::vector<WindowPreset> target = {{"*", "Untouched", 1, 1}};
        switch (action) {
        case OtherModality: model.chooseModality(indexOf("MR")); break;
        case OtherLine: model.selectLine(0); break;
        case New: model.newPreset(); break;
        case Ok: EXPECT_FALSE(model.accept(target)); break;
        }
        EXPECT_EQ(messageTexts(), std::vector<QString>{"Invalid Preset Name"});
        EXPECT_EQ(model.modality(), 0);
        EXPECT_EQ(model.lines(), linesBefore);
        // Index 5, because erasing the name already moved Pelvis's line to the end.
        EXPECT_EQ(model.selectedLine(), 5) << "the user stays on the preset";
        EXPECT_EQ(target.size(), 1u);
        // Once named again, the preset can be left.
        model.editName("Pelvis soft");
        model.chooseModality(indexOf("MR"));
        // After renaming, leaving works and MR shows its five presets.
        EXPECT_EQ(model.lines().size(), 5);
    }
}

TEST_F(PresetsModelTest, RemoveTakesTheEditedPresetOutAndShowsTheModalityAgain)
{
    PresetsModel model(builtInPresets());
    model.chooseModality(indexOf("MR"));
    model.selectLine(4); // Preset 5
    model.removePreset();
    EXPECT_EQ(model.lines(), (QStringList{"Preset 1", "Preset 2", "Preset 3", "Preset 4"}));
    EXPECT_EQ(model.selectedLine(), 0);
    std::vector<WindowPreset> target;
    ASSERT_TRUE(model.accept(target));
    // Twelve built-in entries minus the removed MR preset; Default stays first.
    EXPECT_EQ(target.size(), 11u);
    EXPECT_EQ(target.front(), (WindowPreset{"*", "Default", 0, 0}));

    // The last preset of a modality: the list is empty and Remove has nothing more to take.
    PresetsModel single({{"XA", "Only", 10, 5}});
    single.chooseModality(indexOf("XA"));
    single.removePreset();
    EXPECT_TRUE(single.lines().isEmpty());
    EXPECT_FALSE(single.editsEnabled());
    // Removing again with nothing selected leaves the working list empty without error.
    single.removePreset();
    EXPECT_TRUE(single.workingList().empty());
}

TEST_F(PresetsModelTest, AWidthThatIsNoNumberIsNotTakenAndTheActionGoesOn)
{
    PresetsModel model(builtInPresets());
    model.editWidth("wide");
    model.editName("Crane bis");
    model.selectLine(0);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"Please enter an integer."});
    EXPECT_EQ(model.name(), "Abdomen");
    // The working list still holds Crane unchanged: neither the bad width nor the new name was
    // committed.
    EXPECT_EQ(model.workingList().at(1), (WindowPreset{"CT", "Crane", 100, 35}));
}

} // namespace
} // namespace tavion::test
