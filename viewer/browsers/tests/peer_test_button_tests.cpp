// "Test" in the peers and store dialogs verifies the selected peer on a worker thread, the
// dialog busy meanwhile: Orthanc answers, a closed port does not, and a stored port that is no
// number is refused without a call.
#include "viewer/browsers/dicomparamsdlg.h"
#include "viewer/browsers/dicomstoredlg.h"

#include "korva_test_support.h"
#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

namespace tavion::test {
namespace {

struct Case {
    const char* name;
    bool orthancPort; // else a port where nothing listens
    const char* message;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class TestButton : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { orthanc_ = new korva::test::OrthancServer("ARCHIVE"); }
    static void TearDownTestSuite()
    {
        delete orthanc_;
        orthanc_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(orthanc_->running());
        const int port =
            GetParam().orthancPort ? orthanc_->dicomPort() : korva::test::freeLoopbackPort();
        writeDicomPeers(profile(), {{"Archive", "127.0.0.1", "ARCHIVE", QString::number(port)},
                                    {"Broken", "127.0.0.1", "ARCHIVE", "not a port"}});
        writeLastPeerIndex(profile(), 0);
        writeOwnAETitle(profile(), "TAVION");
    }

    // Clicks Test in `dialog` and waits for the answer, checking that the dialog is busy.
    void clickTest(QDialog& dialog)
    {
        dialog.show();
        control<QPushButton>(&dialog, 1046)->click();
        EXPECT_FALSE(dialog.isEnabled()) << "busy while the peer is asked";
        EXPECT_EQ(ui_.waitCursorDepth, 1);
        ASSERT_TRUE(processEventsUntil([&] { return !ui_.messages.empty(); }));
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_EQ(ui_.waitCursorDepth, 0);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text, GetParam().message);
    }

    static korva::test::OrthancServer* orthanc_;
    platform::ScriptedUi ui_;
};

korva::test::OrthancServer* TestButton::orthanc_ = nullptr;

TEST_P(TestButton, InThePeersDialogAnswersWithTheVerification)
{
    CDicomParamsDlg dialog;
    clickTest(dialog);
}

TEST_P(TestButton, InTheStoreDialogAnswersWithTheVerification)
{
    CDicomStoreDlg dialog("TAVION");
    clickTest(dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, TestButton,
    ::testing::Values(Case{"Orthanc", true, "Peer reached successfully !"},
                      Case{"ClosedPort", false, "Verification error !"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestButtonPortNoNumber, SaysVerificationErrorWithoutAsking)
{
    platform::ScriptedUi ui;
    writeDicomPeers(profile(), {{"Broken", "127.0.0.1", "ARCHIVE", "not a port"}});
    writeLastPeerIndex(profile(), 0);
    CDicomParamsDlg dialog;
    control<QPushButton>(&dialog, 1046)->click();
    // Answered at once, on the dialog's own thread: no verification was started.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Verification error !");
    EXPECT_EQ(ui.waitCursorBegins, 0);
}

} // namespace
} // namespace tavion::test
