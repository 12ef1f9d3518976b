// F8: the document sends its file, or an anonymised copy, to the peer chosen in the store
// dialog; Orthanc on loopback is the peer.
#include "viewerfixtures.h"

#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "viewer/core/taviondoc.h"

#include "korva_test_support.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavion {
namespace {

// What the test enters in the store dialog. The name and id are typed only when `anonymize` is
// true.
struct StoreAnswer {
    bool anonymize = false;
    QString newName;
    QString newId;
};

// Fills the store dialog as soon as it is shown and presses Store.
void answerStoreDialog(const StoreAnswer& answer) {
    // The dialog is modal, so the answer comes from a timer running inside its event loop. Every
    // 20 ms it checks whether the active modal widget is the store dialog. When it is, it stops
    // and deletes itself, so it answers only once.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "id146")
            return;
        poll->stop();
        poll->deleteLater();
        auto* anonymize = dialog->findChild<QCheckBox*>("id1052");
        // The checkbox is clicked only when its state differs from the answer, so it ends in the
        // wanted state.
        if (anonymize->isChecked() != answer.anonymize)
            anonymize->click();
        if (answer.anonymize) {
            dialog->findChild<QLineEdit*>("id1053")->setText(answer.newName);
            dialog->findChild<QLineEdit*>("id1054")->setText(answer.newId);
        }
        dialog->accept();
    });
    poll->start(20);
}

// Each test puts one peer, at the server's DICOM port, in the profile. It then opens a copy of a
// sample CT, so the sample itself is never changed; console output while opening is captured and
// dropped.
class QuickStoreTest : public testing::Test {
protected:
    korva::test::TempDir dir{"tavion-store"};
    korva::test::OrthancServer orthanc;
    platform::ScriptedUi ui;
    CTavionDoc document;

    void SetUp() override {
        ASSERT_TRUE(orthanc.running());
        registerPeer(orthanc.dicomPort());
        testing::internal::CaptureStdout();
        const bool opened = document.onOpenDocument(
            QString::fromStdString(test::copySample("CT/CT000001", dir.path()).string()));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(opened);
    }
    static void registerPeer(int port) {
        profile().writeInt("DicomPeers", "Number", 1);
        profile().writeString("DicomPeers", "PeerName0", "Archive");
        profile().writeString("DicomPeers", "PeerHost0", "127.0.0.1");
        profile().writeString("DicomPeers", "PeerTitle0", QString::fromStdString("ORTHANC"));
        profile().writeString("DicomPeers", "PeerPort0", QString::number(port));
    }
    // The Patient's Name of every instance Orthanc holds.
    std::string receivedNames() { return orthanc.get("/patients?expand").body; }
    // The dialog answer is armed before the command, since the command shows the modal dialog
    // itself. Returns whatever the command printed.
    std::string store(const StoreAnswer& answer) {
        answerStoreDialog(answer);
        testing::internal::CaptureStdout();
        document.onCommand(CmdDicomStore);
        return testing::internal::GetCapturedStdout();
    }
};

// A successful send prints nothing and shows no message. The second, anonymised send must show up
// on the server with the new name and id.
TEST_F(QuickStoreTest, SendsTheFileOrItsAnonymisedCopy) {
    EXPECT_EQ(store({}), "");
    EXPECT_NE(receivedNames().find("KORVA^PHANTOM"), std::string::npos);
    EXPECT_EQ(store({true, "ANON^YMOUS", "ANON01"}), "");
    const std::string names = receivedNames();
    EXPECT_NE(names.find("ANON^YMOUS"), std::string::npos) << names;
    EXPECT_NE(names.find("ANON01"), std::string::npos) << names;
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(QuickStoreTest, FailuresAreLoggedAndShownAndAFailedCopySendsNothing) {
    // The file is gone: no anonymised copy can be made, and nothing else is sent instead.
    std::filesystem::remove(document.pathName().toStdString());
    EXPECT_EQ(store({true, "ANON^YMOUS", "ANON01"}), "Tavion: Transfer failed...\n");
    // An instance list with no quote character in it is empty, so nothing reached the server.
    EXPECT_EQ(orthanc.get("/instances").body.find("\""), std::string::npos);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Transfer failed...");

    // With the peer moved to an unused port the connection fails. The same line is printed and a
    // second message is shown.
    registerPeer(korva::test::freeLoopbackPort()); // nobody listens there
    testing::internal::CaptureStdout();
    CTavionDoc other;
    ASSERT_TRUE(other.onOpenDocument(
        QString::fromStdString(test::copySample("MR/MR000001", dir.path()).string())));
    testing::internal::GetCapturedStdout();
    answerStoreDialog({});
    testing::internal::CaptureStdout();
    other.onCommand(CmdDicomStore);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tavion: Transfer failed...\n");
    EXPECT_EQ(ui.messages.size(), 2u);
}

} // namespace
} // namespace tavion
