// The tray program's window, offscreen, wired to a live service: menus and command numbers,
// the tray icon following the activity, the Options command around a running association and
// its restart of the listener, Stop and close, and the two dialogs' controls.
#include "mainframe.h"
#include "platform/profile.h"
#include "platform/programdir.h"
#include "platform/ui.h"
#include "platformprofile.h"
#include "providerharness.h"
#include "providerstrings.h"
#include "requestor.h"
#include "storageclasses.h"
#include "storeservice.h"
#include "url_recorder.h"
#include "windowlog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace nimbre::test {
namespace {

// Creates the one QApplication on first use and keeps it for the whole run; argc and argv are
// static because QApplication keeps referring to them.
QApplication& application() {
    static int argc = 1;
    static char name[] = "tray_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// With KORVA_SCREENSHOT_DIR set, every window a test exercises is saved there as a picture.
void saveScreenshot(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Sizes the widget to its contents first, so the saved picture shows the whole window.
    window.adjustSize();
    window.grab().save(dir + "/nimbre32-" + name + ".png");
}

// Polls done while pumping the event loop for up to 20 ms a pass and then sleeping 10 ms, so
// signals queued from the service's threads reach the window; gives up and returns false once the
// deadline has passed.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The settings file of the test, in place before any profile looks for it.
struct ConfigHome {
    korva::test::TempDir dir{"nimbre-config"};
    // config_ is declared first in TrayWindow, so this variable is set before profile_ or any
    // other member reads the settings location.
    ConfigHome() { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path().string())); }
};

class TrayWindow : public ::testing::Test {
protected:
    // application() must run before any widget is built; the port is taken free and the
    // destination and log file lie in temporary directories, so runs do not collide.
    TrayWindow() {
        application();
        settings_.PortNumber = korva::test::freeLoopbackPort();
        settings_.DestinationDirectory = destination_.path().string();
        settings_.LogFile = (logs_ / "nimbre-log.txt").string();
    }
    void SetUp() override {
        // The service starts listening before the frame exists, which is why the activity callback
        // below checks frame_ for null.
        ASSERT_TRUE(service_.start());
        frame_ = std::make_unique<CMainFrame>(service_, settings_, profile_, sessionLog_);
        // Routes each message the service logs into the window's text, which the association test
        // reads back.
        QObject::connect(&log_, &WindowLog::appended, frame_.get(), &CMainFrame::appendLog);
    }
    void TearDown() override {
        // The frame goes first, so activity reported while the service shuts down finds frame_
        // empty and is dropped.
        frame_.reset();
        service_.shutdown(5s);
        sessionLog_.close();
    }

    ConfigHome config_;
    korva::test::TempDir destination_{"nimbre-dest"};
    korva::test::TempDir logs_{"nimbre-logs"};
    ProviderSettings settings_;
    PlatformProfile profile_;
    ProviderSessionLog sessionLog_;
    WindowLog log_;
    // Built from settings_ and log_, so both must be declared above it; the first callback
    // forwards each activity to the window when there is one, the second does nothing in these
    // tests.
    StoreService service_{settings_, log_,
                          [this](ProviderActivity a) {
                              if (frame_)
                                  frame_->showActivity(a);
                          },
                          [] {}};
    std::unique_ptr<CMainFrame> frame_;
    // The frame's message boxes answer from here and are recorded here although it is never passed
    // in, as the Stop test shows.
    platform::ScriptedUi ui_;
};

TEST_F(TrayWindow, MenusCarryTheCommandNumbersAndTheTrayMenuDefaultsToViewLog) {
    for (int id : {kCmdOptions, kCmdExit, kCmdStatusBar, kCmdClearWindow, kCmdAbout, kCmdHelpIndex,
                   kCmdViewLog, kCmdStop}) {
        ASSERT_NE(frame_->command(id), nullptr) << id;
        // Each command's action carries its own command number as data.
        EXPECT_EQ(frame_->command(id)->data().toInt(), id);
    }
    QStringList menus;
    for (QAction* a : frame_->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&View", "&Help"}));
    QStringList tray;
    for (QAction* a : frame_->trayMenu()->actions())
        if (!a->isSeparator())
            tray << a->text();
    EXPECT_EQ(tray, QStringList({"&View Log", "&Options...", "&Stop Nimbre32", "Help...",
                                 "&About Nimbre32..."}));
    // The tray menu's default action is View Log.
    EXPECT_EQ(frame_->trayMenu()->defaultAction(), frame_->command(kCmdViewLog));
    EXPECT_EQ(frame_->windowTitle(), "Nimbre32 - Dicom Store Provider for Windows 95");
    EXPECT_EQ(frame_->trayIcon().menuResource(), 3);
    saveScreenshot(*frame_, "main-window");
}

// Help and the tray's Help... open our page where it is installed, beside the program.
TEST_F(TrayWindow, HelpOpensOurPageBesideTheProgram) {
    // Records opened file URLs while it lives, so both triggers can be counted.
    korva::test::UrlRecorder recorder({"file"});
    frame_->command(kCmdHelpIndex)->trigger();
    for (QAction* a : frame_->trayMenu()->actions())
        if (a->text() == "Help...")
            a->trigger();
    // Expected twice, once from the Help menu command and once from the tray's Help... item.
    const QUrl page =
        QUrl::fromLocalFile(QString::fromStdString(platform::programDirectory()) + "/nimbre32.html");
    EXPECT_EQ(recorder.opened, QList<QUrl>({page, page}));
}

TEST_F(TrayWindow, IconAndOptionsFollowARunningAssociation) {
    // 103 before any activity; Listening must switch the icon to 104, which is awaited because the
    // change may pass through the event loop.
    EXPECT_EQ(frame_->trayIcon().iconNumber(), 103);
    frame_->showActivity(ProviderActivity::Listening);
    ASSERT_TRUE(spinUntil([&] { return frame_->trayIcon().iconNumber() == 104; }));
    EXPECT_EQ(frame_->trayIcon().toolTip(), providerString(kTipListening));
    EXPECT_TRUE(frame_->command(kCmdOptions)->isEnabled());

    Requestor peer;
    // A Verification proposal with implicit little endian is enough to open an association.
    peer.propose(kVerificationSopClass, {"1.2.840.10008.1.2"});
    // connect blocks until the association is accepted while the main thread has to keep pumping
    // events to see icon 105, so it runs on its own thread.
    std::thread connecting([&] { EXPECT_TRUE(peer.connect(settings_.PortNumber).good()); });
    ASSERT_TRUE(spinUntil([&] { return frame_->trayIcon().iconNumber() == 105; }));
    connecting.join();
    // Options stays disabled while an association is running.
    EXPECT_FALSE(frame_->command(kCmdOptions)->isEnabled());
    EXPECT_TRUE(peer.echo().good());
    EXPECT_TRUE(peer.release().good());
    // After the release the icon returns to 104 and Options is enabled again, both awaited since
    // they arrive through events.
    ASSERT_TRUE(spinUntil([&] { return frame_->trayIcon().iconNumber() == 104; }));
    EXPECT_TRUE(spinUntil([&] { return frame_->command(kCmdOptions)->isEnabled(); }));
    EXPECT_TRUE(spinUntil(
        [&] { return frame_->logWindow()->toPlainText().contains("** Association Release\n"); }));
    EXPECT_TRUE(frame_->command(kCmdClearWindow)->isEnabled());
    // Clearing empties the window and disables Clear until new text arrives.
    frame_->command(kCmdClearWindow)->trigger();
    EXPECT_TRUE(frame_->logWindow()->toPlainText().isEmpty());
    EXPECT_FALSE(frame_->command(kCmdClearWindow)->isEnabled());
}

TEST_F(TrayWindow, OptionsOkStoresEverySettingAndRestartsTheListenerOnTheNewPort) {
    const int newPort = korva::test::freeLoopbackPort();
    const std::string newLog = (logs_ / "changed-log.txt").string();
    bool sawListenerStopped = false;
    bool sawLogClosed = false;
    // The runner stands in for the dialog and runs while the listener is stopped and the session
    // log closed, so those states are sampled inside it; returning true acts as OK.
    frame_->setOptionsRunner([&](ProviderOptions& o, bool locked, QWidget*) {
        sawListenerStopped = !service_.listening();
        sawLogClosed = !sessionLog_.isOpen();
        EXPECT_FALSE(locked);
        EXPECT_FALSE(frame_->command(kCmdOptions)->isEnabled());
        o.port = QString::number(newPort);
        o.maxAssociations = "2";
        o.aeTitle = "NEWAE";
        o.logFile = QString::fromStdString(newLog);
        return true;
    });
    // The trigger runs the whole sequence before it returns, so the flags and the new state can be
    // checked straight away.
    frame_->command(kCmdOptions)->trigger();
    EXPECT_TRUE(sawListenerStopped);
    EXPECT_TRUE(sawLogClosed);
    EXPECT_TRUE(service_.listening());
    EXPECT_EQ(frame_->trayIcon().iconNumber(), 104);
    EXPECT_TRUE(sessionLog_.isOpen());
    // The session log is reopened at the path chosen in the options.
    EXPECT_EQ(sessionLog_.path(), newLog);
    sessionLog_.close(); // give the test its output back
    // Proves the restarted listener really accepts connections on the new port.
    EXPECT_TRUE(korva::test::waitForPort(newPort, 5s));
    EXPECT_TRUE(frame_->command(kCmdOptions)->isEnabled());

    // Reads the profile file from the temporary config home; the destination, which the runner did
    // not edit, must be written too.
    platform::Profile stored("Nimbre32");
    EXPECT_EQ(stored.readInt("Dicom Parameters", "PortNumber", 0), newPort);
    EXPECT_EQ(stored.readInt("Dicom Parameters", "MaxNbAss", 0), 2);
    EXPECT_EQ(stored.readString("Dicom Parameters", "AETitle", ""), "NEWAE");
    EXPECT_EQ(stored.readString("Debug", "LogFile", "").toStdString(), newLog);
    EXPECT_EQ(stored.readString("Dicom Parameters", "Destination Directory", "").toStdString(),
              destination_.path().string());
}

TEST_F(TrayWindow, OptionsCancelStillReopensTheLogAndRestartsTheListener) {
    const int oldPort = settings_.PortNumber;
    // The port change is made but Cancel is returned, so it must be discarded.
    frame_->setOptionsRunner([&](ProviderOptions& o, bool, QWidget*) {
        o.port = "1";
        return false;
    });
    frame_->command(kCmdOptions)->trigger();
    EXPECT_TRUE(sessionLog_.isOpen());
    sessionLog_.close();
    EXPECT_EQ(settings_.PortNumber, oldPort);
    EXPECT_TRUE(service_.listening());
    EXPECT_TRUE(korva::test::waitForPort(oldPort, 5s));
    // On Cancel no profile file is written at all.
    EXPECT_FALSE(QFile::exists(platform::Profile("Nimbre32").filePath()));
}

TEST_F(TrayWindow, AStoppedListenerIsNotStartedByTheOptionsDialog) {
    // Stopped before Options is used; the dialog's restart only applies to a listener that was
    // running.
    service_.stop();
    frame_->setOptionsRunner([](ProviderOptions&, bool, QWidget*) { return true; });
    frame_->command(kCmdOptions)->trigger();
    sessionLog_.close();
    EXPECT_FALSE(service_.listening());
}

TEST_F(TrayWindow, StopAsksAndOnlyOkEndsWhileClosingOnlyHides) {
    int closed = 0;
    QObject::connect(frame_.get(), &CMainFrame::closed, [&] { ++closed; });
    frame_->show();
    // Closing only hides the window and does not emit closed.
    frame_->close();
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(closed, 0);

    // Answers are used in order: the first Stop gets Cancel, the second OK.
    ui_.answers = {platform::IDCANCEL, platform::IDOK};
    frame_->command(kCmdStop)->trigger();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Really Stop Nimbre32 ?");
    EXPECT_EQ(ui_.messages[0].buttons, platform::Buttons::OkCancel);
    EXPECT_FALSE(frame_->reallyQuit());
    EXPECT_EQ(closed, 0);
    frame_->command(kCmdStop)->trigger();
    EXPECT_TRUE(frame_->reallyQuit());
    EXPECT_EQ(closed, 1);
}

TEST_F(TrayWindow, ViewLogShowsTheHiddenWindow) {
    EXPECT_FALSE(frame_->isVisible());
    frame_->command(kCmdViewLog)->trigger();
    EXPECT_TRUE(frame_->isVisible());
    // Exit also only hides the window here.
    frame_->command(kCmdExit)->trigger();
    EXPECT_FALSE(frame_->isVisible());
}

// Dialog controls are found by object names made of "id" and the control number, e.g. "id1001".
template <class W> W* control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QString("id%1").arg(id));
}

TEST(ProviderDialogs, LockedDirectoryDisablesItsFieldAndBrowseButton) {
    application();
    ProviderOptions options = ProviderOptions::from(ProviderSettings{});
    for (bool locked : {false, true}) {
        // A fresh dialog is built for each lock state; 1001 is the directory field and 1006 its
        // browse button.
        OptionsDialog dialog(options, locked);
        ASSERT_NE(control<QLineEdit>(dialog, 1001), nullptr);
        EXPECT_EQ(control<QLineEdit>(dialog, 1001)->isEnabled(), !locked);
        EXPECT_EQ(control<QPushButton>(dialog, 1006)->isEnabled(), !locked);
        // The maximum associations spin box is limited to the same 1..10 the options check
        // enforces.
        EXPECT_EQ(control<QSpinBox>(dialog, 1013)->maximum(), 10);
        EXPECT_EQ(control<QSpinBox>(dialog, 1013)->minimum(), 1);
        saveScreenshot(dialog, locked ? "options-106-locked" : "options-106");
    }
}

TEST(ProviderDialogs, BrowseTakesTheChosenDirectoryAndABadPortKeepsTheDialogOpen) {
    application();
    platform::ScriptedUi ui;
    ProviderSettings settings;
    settings.DestinationDirectory = "/data/start";
    OptionsDialog dialog(ProviderOptions::from(settings), false);
    ui.directoryAnswers = {"/data/chosen"};
    // Browse asks for a directory starting at the current one and puts the answer into the
    // directory field.
    control<QPushButton>(dialog, 1006)->click();
    ASSERT_EQ(ui.directoryRequests.size(), 1u);
    EXPECT_EQ(ui.directoryRequests[0].title, "Select Directory");
    EXPECT_EQ(ui.directoryRequests[0].start, "/data/start");
    EXPECT_EQ(control<QLineEdit>(dialog, 1001)->text(), "/data/chosen");

    // "10x4" is rejected with one message and the dialog stays open.
    control<QLineEdit>(dialog, 1000)->setText("10x4");
    dialog.accept();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A valid port and the unchecked 1004 box let accept through; options() returns the edited
    // values, with 1004 turning verbose off.
    control<QLineEdit>(dialog, 1000)->setText("11112");
    control<QCheckBox>(dialog, 1004)->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.options().port, "11112");
    EXPECT_EQ(dialog.options().directory, "/data/chosen");
    EXPECT_FALSE(dialog.options().verbose);
}

TEST(ProviderDialogs, DebugDetailsAreEnabledOnlyWithDebugAndOkCopiesThem) {
    application();
    ProviderOptions options = ProviderOptions::from(ProviderSettings{});
    options.logFile = "/tmp/a.txt";
    // This dialog edits the options passed in, which accept updates in place, as the checks on
    // options below show.
    DebugOptionsDialog dialog(options);
    for (int id : {1008, 1009})
        EXPECT_FALSE(control<QCheckBox>(dialog, id)->isEnabled()) << id;
    EXPECT_FALSE(control<QLineEdit>(dialog, 1010)->isEnabled());
    // Checking 1007 turns debug on and enables 1008, 1009 and the log file field 1010; 1009 sets
    // dulDebug, while 1008 stays unchecked, so dimseDebug stays false.
    control<QCheckBox>(dialog, 1007)->click();
    saveScreenshot(dialog, "debug-options-110");
    for (int id : {1008, 1009})
        EXPECT_TRUE(control<QCheckBox>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(control<QLineEdit>(dialog, 1010)->isEnabled());
    control<QCheckBox>(dialog, 1009)->setChecked(true);
    control<QLineEdit>(dialog, 1010)->setText("/tmp/b.txt");
    dialog.accept();
    EXPECT_TRUE(options.debug);
    EXPECT_FALSE(options.dimseDebug);
    EXPECT_TRUE(options.dulDebug);
    EXPECT_EQ(options.logFile, "/tmp/b.txt");
}

} // namespace
} // namespace nimbre::test
