// The peers, peer edit, store and presets dialogs are wired to their models by control number:
// what each control shows, what its clicks and keys change, and what OK and Cancel leave in
// the profile or the preset list.
#include "viewer/browsers/dicomparamsdlg.h"
#include "viewer/browsers/dicomstoredlg.h"
#include "viewer/browsers/peereditdlg.h"
#include "viewer/browsers/peerspresetscommands.h"
#include "viewer/browsers/presetsdlg.h"

#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tavion::test {
namespace {

// Puts the peer list, the last peer index and the own AE title "TAVION" into the profile, where
// the dialogs read them from.
void storePeers(const std::vector<DicomPeer>& peers, int lastPeerIndex)
{
    writeDicomPeers(profile(), peers);
    writeLastPeerIndex(profile(), lastPeerIndex);
    writeOwnAETitle(profile(), "TAVION");
}

// Item texts in row order.
QStringList itemsOf(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Combo box texts in index order.
QStringList itemsOf(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The four detail labels, in the order name, host, port, AE title; DicomPeer holds the title
// before the port.
QStringList shownDetails(QWidget* dialog)
{
    return {control<QLabel>(dialog, 1042)->text(), control<QLabel>(dialog, 1043)->text(),
            control<QLabel>(dialog, 1044)->text(), control<QLabel>(dialog, 1045)->text()};
}

// Real key events make the edit emit its editing signals, which setText does not: select all and
// backspace clear the field, then the text is typed; an empty text leaves the field empty.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Stored in this order, but the dialogs sort them case-insensitively, so "alpha" comes before
// "Beta".
const std::vector<DicomPeer> twoPeers = {{"Beta", "beta.example", "BETA", "4242"},
                                         {"alpha", "alpha.example", "ALPHA", "11112"}};

// The stored last index counts in sorted order: 1 selects Beta, not the second stored peer alpha.
TEST(PeersDialog, ShowsSelectsAddsRemovesAndWritesOnOk)
{
    platform::ScriptedUi ui;
    storePeers(twoPeers, 1);
    CDicomParamsDlg dialog;
    dialog.show();
    auto* list = control<QListWidget>(&dialog, 1036);
    ASSERT_TRUE(list);
    EXPECT_EQ(itemsOf(list), (QStringList{"alpha", "Beta"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(shownDetails(&dialog), (QStringList{"Beta", "beta.example", "4242", "BETA"}));
    EXPECT_EQ(control<QLineEdit>(&dialog, 1047)->text(), "TAVION");

    list->setCurrentRow(0);
    EXPECT_EQ(shownDetails(&dialog), (QStringList{"alpha", "alpha.example", "11112", "ALPHA"}));

    // "Add..." opens the edit dialog with port 104; its fields become a new, selected line.
    bool editSeen = false;
    // The edit dialog runs modally, so its checks and input run from inside its event loop; it
    // starts with port 104 and an empty name.
    QTimer::singleShot(0, [&] {
        auto* edit = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->objectName(), "id145");
        EXPECT_EQ(control<QLineEdit>(edit, 1035)->text(), "104");
        EXPECT_EQ(control<QLineEdit>(edit, 1036)->text(), "");
        control<QLineEdit>(edit, 1036)->setText("Gamma");
        control<QLineEdit>(edit, 1034)->setText("gamma.example");
        control<QLineEdit>(edit, 1035)->setText("2104");
        control<QLineEdit>(edit, 1037)->setText("GAMMA");
        saveScreenshot(edit, "peer-edit-dialog");
        editSeen = true;
        control<QPushButton>(edit, 1)->click();
    });
    // After Add returns, the new peer sorts to row 2 and becomes the current row.
    control<QPushButton>(&dialog, 1039)->click();
    ASSERT_TRUE(editSeen);
    EXPECT_EQ(itemsOf(list), (QStringList{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(shownDetails(&dialog), (QStringList{"Gamma", "gamma.example", "2104", "GAMMA"}));
    saveScreenshot(&dialog, "peers-dialog");

    // Row 1 is Beta; after removing it no row is current, so every detail label is empty.
    list->setCurrentRow(1);
    control<QPushButton>(&dialog, 1040)->click();
    EXPECT_EQ(itemsOf(list), (QStringList{"alpha", "Gamma"}));
    EXPECT_EQ(shownDetails(&dialog), (QStringList{"", "", "", ""}));
    typeInto(control<QLineEdit>(&dialog, 1047), "MYSELF");
    control<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // OK writes the peers in list order and -1 as the last index, since nothing is selected.
    EXPECT_EQ(readDicomPeers(profile()),
              (std::vector<DicomPeer>{twoPeers[1], {"Gamma", "gamma.example", "GAMMA", "2104"}}));
    EXPECT_EQ(readLastPeerIndex(profile()), -1);
    EXPECT_EQ(readOwnAETitle(profile()), "MYSELF");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(PeersDialog, CancelWritesNothing)
{
    platform::ScriptedUi ui;
    storePeers(twoPeers, 0);
    // The profile file's text as it was before the dialog, so that Cancel can be checked byte for
    // byte.
    const QString before = [] {
        QFile file(profile().filePath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    CDicomParamsDlg dialog;
    control<QPushButton>(&dialog, 1040)->click();
    control<QLineEdit>(&dialog, 1047)->setText("OTHER");
    control<QPushButton>(&dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QFile file(profile().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), before);
}

TEST(PeerEditDialog, StaysOpenOnAnEmptyNameOrAPortThatIsNoInteger)
{
    platform::ScriptedUi ui;
    // The name starts empty and the port valid, so the first OK fails on the name alone.
    CPeerEditDlg edit(PeerFields{"", "host", "TITLE", 104}, nullptr);
    edit.show();
    control<QPushButton>(&edit, 1)->click();
    EXPECT_TRUE(edit.isVisible());
    control<QLineEdit>(&edit, 1036)->setText("Named");
    control<QLineEdit>(&edit, 1035)->setText("port");
    control<QPushButton>(&edit, 1)->click();
    EXPECT_TRUE(edit.isVisible());
    // Each refused OK shows one message, in the order the faults were met.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Please enter a peer name.");
    EXPECT_EQ(ui.messages[1].text, "Please enter an integer.");
    control<QLineEdit>(&edit, 1035)->setText("105");
    control<QPushButton>(&edit, 1)->click();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.fields().port, 105);
    EXPECT_EQ(edit.fields().name, "Named");
}

TEST(StoreDialog, EnablesByItsCheckBoxesAndHandsOnTheChoice)
{
    platform::ScriptedUi ui;
    // The store options outlive a dialog within the run, so they are reset before and after this
    // test.
    storeOptions() = {};
    storePeers(twoPeers, 1);
    profile().writeString("Anonymization", "LastName", "Last^Name");
    profile().writeInt("Anonymization", "LastBottom", 30);
    CDicomStoreDlg dialog("OWN");
    dialog.show();
    auto* peers = control<QComboBox>(&dialog, 1064);
    ASSERT_TRUE(peers);
    EXPECT_EQ(itemsOf(peers), (QStringList{"alpha", "Beta"}));
    EXPECT_EQ(peers->currentIndex(), 1);
    // The anonymization name and bottom edge come from the profile's Anonymization section.
    EXPECT_EQ(control<QLineEdit>(&dialog, 1053)->text(), "Last^Name");
    EXPECT_EQ(control<QLineEdit>(&dialog, 1058)->text(), "30");

    // One '1' or '0' per control, in the order listed: checkbox 1052 enables the first three, and
    // checkbox 1055, the third, enables the other four.
    const auto enabled = [&] {
        QString states;
        for (int number : {1053, 1054, 1055, 1056, 1057, 1058, 1059})
            states += dialog.findChild<QWidget*>(QString("id%1").arg(number))->isEnabled()
                          ? '1'
                          : '0';
        return states;
    };
    EXPECT_EQ(enabled(), "0000000");
    control<QCheckBox>(&dialog, 1052)->click();
    EXPECT_EQ(enabled(), "1110000");
    control<QCheckBox>(&dialog, 1055)->click();
    EXPECT_EQ(enabled(), "1111111");
    EXPECT_TRUE(control<QCheckBox>(&dialog, 1052)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&dialog, 1055)->isChecked());

    // Index 0 is alpha, so the choice carries alpha's host and port, and 0 becomes the last peer
    // index.
    peers->setCurrentIndex(0);
    control<QLineEdit>(&dialog, 1053)->setText("Anon^Ymous");
    control<QLineEdit>(&dialog, 1054)->setText("ANON-7");
    control<QLineEdit>(&dialog, 1056)->setText("5");
    control<QLineEdit>(&dialog, 1057)->setText("6");
    control<QLineEdit>(&dialog, 1059)->setText("70");
    saveScreenshot(&dialog, "store-dialog");
    control<QPushButton>(&dialog, 1)->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.choice());
    EXPECT_EQ(dialog.choice()->host, "alpha.example");
    EXPECT_EQ(dialog.choice()->port, 11112);
    EXPECT_EQ(dialog.choice()->ownTitle, "OWN");
    EXPECT_EQ(dialog.choice()->newId, "ANON-7");
    // The rectangle takes its top from 1056, left from 1057 and right from 1059, and keeps the
    // bottom of 30 that came from the profile.
    ASSERT_TRUE(dialog.choice()->darkenRect());
    EXPECT_EQ(dialog.choice()->darkenRect()->left, 6);
    EXPECT_EQ(dialog.choice()->darkenRect()->top, 5);
    EXPECT_EQ(dialog.choice()->darkenRect()->right, 70);
    EXPECT_EQ(dialog.choice()->darkenRect()->bottom, 30);
    EXPECT_EQ(readLastPeerIndex(profile()), 0);
    EXPECT_EQ(profile().readString("Anonymization", "LastName", ""), "Anon^Ymous");
    EXPECT_EQ(profile().readInt("Anonymization", "LastRight", 0), 70);

    // The next dialog of the run starts with the options as they were left.
    CDicomStoreDlg next("OWN");
    EXPECT_TRUE(control<QCheckBox>(&next, 1052)->isChecked());
    // A left edge that is no integer makes OK show a message and leaves the dialog unaccepted.
    control<QLineEdit>(&next, 1057)->setText("left");
    control<QPushButton>(&next, 1)->click();
    EXPECT_NE(next.result(), QDialog::Accepted);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer.");
    storeOptions() = {};
}

TEST(PresetsDialog, EditsACopyThatOkMakesTheList)
{
    platform::ScriptedUi ui;
    // The dialog edits a copy, and only OK writes it back into this vector.
    std::vector<WindowPreset> presets = builtInPresets();
    CPresetsDlg dialog(presets);
    dialog.show();
    auto* modality = control<QComboBox>(&dialog, 1082);
    auto* list = control<QListWidget>(&dialog, 1084);
    auto* name = control<QLineEdit>(&dialog, 1085);
    ASSERT_TRUE(modality && list && name);
    EXPECT_EQ(modality->currentText(), "CT");
    // CT, the first modality, opens with its six presets and the first one selected.
    EXPECT_EQ(itemsOf(list).size(), 6);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(name->text(), "Crane");
    EXPECT_EQ(control<QLineEdit>(&dialog, 1086)->text(), "100");
    EXPECT_EQ(control<QLineEdit>(&dialog, 1087)->text(), "35");
    EXPECT_TRUE(control<QLabel>(&dialog, 1096)->isVisible());

    typeInto(name, "Skull");
    EXPECT_EQ(itemsOf(list).last(), "Skull") << "the typed name moves its line to the end";
    EXPECT_EQ(list->currentRow(), 5);
    saveScreenshot(&dialog, "presets-dialog");

    modality->setCurrentIndex(3); // US
    EXPECT_TRUE(itemsOf(list).isEmpty());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(control<QLabel>(&dialog, 1096)->isVisible());
    control<QPushButton>(&dialog, 1088)->click();
    // Button 1088 adds a preset named after the modality, with width 256.
    EXPECT_EQ(itemsOf(list), QStringList{"New US Preset"});
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(control<QLineEdit>(&dialog, 1086)->text(), "256");
    saveScreenshot(&dialog, "presets-dialog-new");

    // An erased name cannot be left: the modality and its list stay.
    typeInto(name, "");
    // Leaving a preset with an empty name is refused with a message, and the combo box goes back
    // to US.
    modality->setCurrentIndex(1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Invalid Preset Name");
    EXPECT_EQ(modality->currentText(), "US");
    EXPECT_EQ(itemsOf(list), QStringList{""});
    typeInto(name, "Cardiac");
    control<QPushButton>(&dialog, 1)->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The built-in list plus the one new US preset; the renamed CT preset is written at index 1
    // with its 100/35 values, and the new one comes last with 256 and 128.
    EXPECT_EQ(presets.size(), 13u);
    EXPECT_EQ(presets[1], (WindowPreset{"CT", "Skull", 100, 35}));
    EXPECT_EQ(presets.back(), (WindowPreset{"US", "Cardiac", 256, 128}));
}

TEST(PresetsDialog, CancelKeepsTheList)
{
    platform::ScriptedUi ui;
    std::vector<WindowPreset> presets = builtInPresets();
    CPresetsDlg dialog(presets);
    // Edits made through buttons 1089 and 1088 are dropped by Cancel.
    control<QPushButton>(&dialog, 1089)->click();
    control<QPushButton>(&dialog, 1088)->click();
    control<QPushButton>(&dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(presets, builtInPresets());
}

TEST(PeersPresetsCommands, OpenTheirDialogsModally)
{
    platform::ScriptedUi ui;
    PeersPresetsCommands commands;
    const std::pair<int, const char*> cases[] = {{CmdDicomPeers, "id150"},
                                                 {CmdWindowingPresets, "id144"}};
    for (const auto& [command, dialogName] : cases) {
        ASSERT_TRUE(commands.commandState(command));
        EXPECT_TRUE(commands.commandState(command)->enabled);
        QString opened;
        // Each command's dialog is checked by object name and closed with its cancel button from
        // inside its modal loop.
        QTimer::singleShot(0, [&opened] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            opened = dialog->objectName();
            control<QPushButton>(dialog, 2)->click();
        });
        EXPECT_TRUE(commands.onCommand(command));
        EXPECT_EQ(opened, dialogName);
    }
    // A browse command is not handled by this object.
    EXPECT_FALSE(commands.commandState(CmdBrowseDisk));
    EXPECT_FALSE(commands.onCommand(CmdBrowseDisk));
}

} // namespace
} // namespace tavion::test
