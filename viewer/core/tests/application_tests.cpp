// The application object in a real (offscreen) application: start-up without and with files,
// the Open command and its DICOMDIR case, dropped files, recent files, the accelerators reaching
// the commands they name, and the help pages handed to the desktop.
#include "viewerfixtures.h"
#include "viewertestapp.h"

#include "korva_test_support.h"
#include "url_recorder.h"
#include "platform/programdir.h"
#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/childframe.h"
#include "viewer/core/commandactions.h"
#include "viewer/core/commandids.h"
#include "viewer/core/commandtable.h"
#include "viewer/core/mainframe.h"
#include "viewer/core/recentfiles.h"
#include "viewer/core/splashwnd.h"
#include "viewer/core/taviondoc.h"

#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <set>

namespace tavion {
namespace {

using test::viewerApp;

// Every test shares one viewer application, which initInstance starts and TearDown ends with
// exitInstance.
class Application : public ::testing::Test {
protected:
    void SetUp() override {
        viewerApp();
        // The splash is turned off, as a shown splash would take the keys sent by later tests.
        CSplashWnd::enableSplashScreen(false);
        // Each test starts as a first start does: no recent files from the tests before it.
        RecentFileList(kRecentFileCount).save(profile());
    }
    void TearDown() override { viewerApp().exitInstance(); }

    // A small image file.
    QString file(const std::string& name) {
        // Writes a small grey image into the test's temporary directory and returns its path.
        const auto path = dir / name;
        test::writeGreyImage(path, {});
        return QString::fromStdString(path.string());
    }
    // Starts the application with the given files and no splash, expects the start to succeed, and
    // returns the main frame.
    CMainFrame& start(const QStringList& files = {}) {
        StartOptions options;
        options.files = files;
        options.showSplash = false;
        EXPECT_TRUE(viewerApp().initInstance(options, {}));
        return *viewerApp().mainFrame();
    }
    // The titles of the documents in the frame's child windows, in the frame's order.
    QStringList openTitles() {
        QStringList titles;
        for (CChildFrame* child : viewerApp().mainFrame()->childFrames())
            titles << child->document()->title();
        return titles;
    }

    korva::test::TempDir dir;
};

TEST_F(Application, StartsWithoutADocumentWindowWhenNoFileIsGiven) {
    CMainFrame& frame = start();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.childFrames().isEmpty());
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
    // With no document open, the title is only the application name.
    EXPECT_EQ(frame.windowTitle(), "Tavion");
    // Starting makes the application the viewer services and its frame the main window.
    EXPECT_EQ(viewerServices(), &viewerApp());
    EXPECT_EQ(viewerMainWindow(), &frame);
    test::saveScreenshot(&frame, "mainframe-empty");
}

TEST_F(Application, OpensEachFileOfTheCommandLineAndEndsWhenOneFails) {
    const QString first = file("first.dcm");
    const QString second = file("second.dcm");
    CMainFrame& frame = start({first, second});
    // The command-line files open in the order given.
    EXPECT_EQ(openTitles(), (QStringList{"first.dcm", "second.dcm"}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Each document window is visible, at least 64 pixels wide, and inside the visible part of the
    // MDI area.
    for (CChildFrame* child : frame.childFrames()) {
        EXPECT_TRUE(child->isVisible());
        EXPECT_GE(child->width(), 64);
        EXPECT_TRUE(frame.mdiArea()->viewport()->rect().intersects(child->geometry()));
    }
    test::saveScreenshot(&frame, "mainframe-command-line-files");
    // The recent list is newest first: second.dcm opened last, so it leads.
    EXPECT_EQ(viewerApp().recentFiles().paths(), (QStringList{second, first}));
    // The application is ended so it can be started again with the failing list.
    viewerApp().exitInstance();

    StartOptions failing;
    failing.files = {first, QString::fromStdString((dir / "missing.dcm").string())};
    failing.showSplash = false; // a splash would swallow the keys of the tests after this one
    // The second file does not exist, so the start reports failure.
    EXPECT_FALSE(viewerApp().initInstance(failing, {}));
}

TEST_F(Application, PrintsTheDocumentsOfTheCommandLine) {
    start({file("first.dcm"), file("second.dcm")});
    QPrinter& printer = viewerApp().printer();
    const QString pdf = QString::fromStdString((dir / "printed.pdf").string());
    // PDF output lets the test check the printed result without a printer device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(viewerApp().printOpenDocuments());
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF-"));

    // A printer that cannot start fails the run.
    printer.setOutputFileName(QString::fromStdString((dir / "missing" / "x.pdf").string()));
    EXPECT_FALSE(viewerApp().printOpenDocuments());
}

TEST_F(Application, OpenCommandOpensADocumentOnceAndRemembersItsDirectoryAndFilter) {
    platform::ScriptedUi ui;
    CMainFrame& frame = start();
    const QString image = file("head.dcm");
    const QString directory = QString::fromStdString(dir.path().string());
    // The first dialog is answered with filter 3 and the second with filter 1. The second request
    // shows the filter and directory kept from the first answer.
    ui.fileAnswers.push_back({image, 3});
    ui.fileAnswers.push_back({image, 1});
    // The same file is chosen twice, but only one document is open afterwards.
    frame.commands().execute(CmdOpen);
    frame.commands().execute(CmdOpen);

    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].title, "Open DICOM File");
    EXPECT_EQ(ui.fileRequests[0].filter,
              "Dicom files *.dcm,*.dic\t*.dcm;*.dic\tDICOMDIR\tDICOMDIR\tAll files *.*\t*.*\t");
    EXPECT_EQ(ui.fileRequests[0].filterIndex, 1);
    // The first request starts in the default disk directory because no directory is stored yet.
    EXPECT_EQ(ui.fileRequests[0].directory, defaultDiskDirectory());
    EXPECT_EQ(ui.fileRequests[0].owner, &frame);
    EXPECT_EQ(ui.fileRequests[1].filterIndex, 3);
    EXPECT_EQ(ui.fileRequests[1].directory, directory);
    EXPECT_EQ(openTitles(), QStringList{"head.dcm"}); // the open document came forward
    EXPECT_EQ(profile().readString("Settings", "LastOpenDir", {}), directory);
    EXPECT_EQ(frame.windowTitle(), "Tavion - head.dcm");

    // Cancel: the index becomes 0 for the next time, the directory stays.
    frame.commands().execute(CmdOpen);
    EXPECT_EQ(viewerApp().openFilterIndex(), 0);
    EXPECT_EQ(profile().readString("Settings", "LastOpenDir", {}), directory);
}

TEST_F(Application, ADicomdirChosenInOpenGoesToTheBrowserInsteadOfADocument) {
    platform::ScriptedUi ui;
    CMainFrame& frame = start();
    // Each name counts as a DICOMDIR, whatever its letter case and whether or not it sits in a
    // subdirectory.
    for (const char* name : {"DICOMDIR", "dicomdir", "media/DicomDir"}) {
        std::filesystem::create_directories((dir / name).parent_path());
        ui.fileAnswers.push_back({file(name), 2});
    }
    QStringList browsed;
    // The opener only records the paths, so no document or window is expected.
    viewerApp().setDicomDirBrowserOpener([&](const QString& path) { browsed << path; });
    for (int i = 0; i < 3; ++i)
        frame.commands().execute(CmdOpen);
    EXPECT_EQ(browsed.size(), 3);
    EXPECT_TRUE(browsed.last().endsWith("media/DicomDir"));
    EXPECT_TRUE(frame.childFrames().isEmpty());

    // Until a browser is there, a message says so.
    viewerApp().setDicomDirBrowserOpener(nullptr);
    ui.fileAnswers.push_back({file("DICOMDIR"), 2});
    frame.commands().execute(CmdOpen);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("DICOMDIR browser"));
    EXPECT_TRUE(frame.childFrames().isEmpty());
}

TEST_F(Application, DroppedFilesAndRecentFilesOpenDocuments) {
    CMainFrame& frame = start();
    const QString a = file("a.dcm");
    const QString b = file("b.dcm");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Delivered as the window system's drag and drop delivers it at the end of a drag.
    static_cast<QObject&>(frame).event(&drop);
    EXPECT_EQ(openTitles(), (QStringList{"a.dcm", "b.dcm"}));

    // Refreshed so the recent-file entries show the two new files.
    frame.refreshCommands();
    // Most recent first, each text starting with its menu mnemonic "&n ".
    EXPECT_EQ(frame.commands().action(CmdRecentFirst)->text(), "&1 " + b);
    EXPECT_EQ(frame.commands().action(CmdRecentFirst + 1)->text(), "&2 " + a);
    // With two files, the third entry is hidden.
    EXPECT_FALSE(frame.commands().action(CmdRecentFirst + 2)->isVisible());

    // A recent file that no longer opens leaves the list.
    for (CChildFrame* child : frame.childFrames())
        child->close();
    // Lets the queued events run so the closed windows are gone before the next open.
    QTest::qWait(20);
    std::filesystem::remove(b.toStdString());
    // b.dcm is the first entry and has been deleted, so opening it fails, opens nothing and
    // removes it from the list.
    frame.commands().execute(CmdRecentFirst);
    EXPECT_TRUE(frame.childFrames().isEmpty());
    EXPECT_EQ(viewerApp().recentFiles().paths(), QStringList{a});
    frame.commands().execute(CmdRecentFirst);
    EXPECT_EQ(openTitles(), QStringList{"a.dcm"});
}

// A command target of the application level that takes the commands whose windows other parts
// of the viewer build, and records them.
struct Recorder : CommandTarget {
    std::set<int> handled;
    std::vector<int> ran;
    bool onCommand(int command) override {
        if (!handled.count(command))
            return false;
        ran.push_back(command);
        return true;
    }
    // A default state is given for the recorded commands and none for the rest.
    std::optional<CommandState> commandState(int command) const override {
        return handled.count(command) ? std::optional<CommandState>(CommandState{}) : std::nullopt;
    }
};

TEST_F(Application, AcceleratorsReachTheCommandsTheyName) {
    platform::ScriptedUi ui;
    CMainFrame& frame = start();
    // The frame must be active for its shortcuts to receive the key clicks.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;
    } keys[] = {
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, CmdAjustSelections},
        {Qt::Key_B, Qt::ControlModifier, CmdBrowseDisk},
        {Qt::Key_C, Qt::ControlModifier, CmdCopy},
        {Qt::Key_Insert, Qt::ControlModifier, CmdCopy},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, CmdClearSelection},
        {Qt::Key_D, Qt::ControlModifier, CmdBrowseDicomDir},
        {Qt::Key_I, Qt::ControlModifier, CmdImageInformation},
        {Qt::Key_M, Qt::ShiftModifier, CmdPanMode},
        {Qt::Key_P, Qt::ControlModifier, CmdPrint},
        {Qt::Key_S, Qt::ControlModifier, CmdSave},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, CmdSubimageMode},
        {Qt::Key_F5, Qt::NoModifier, CmdImport},
        {Qt::Key_F8, Qt::NoModifier, CmdDicomStore},
        {Qt::Key_F11, Qt::NoModifier, CmdSpeedOff},
        {Qt::Key_F12, Qt::NoModifier, CmdSpeedOn},
    };
    Recorder recorder;
    std::vector<int> expected;
    // The recorder takes every command in the table, and it is expected to run them in the order
    // the keys are pressed.
    for (const auto& key : keys) {
        recorder.handled.insert(key.command);
        expected.push_back(key.command);
    }
    // The recorder is added at the application level so the frame's accelerators can reach it.
    viewerApp().addCommandTarget(&recorder);
    // Refreshed so the actions pick up the recorder's commands.
    frame.refreshCommands();
    for (const auto& key : keys)
        QTest::keyClick(&frame, key.key, key.modifiers);
    // Undo, Cut and the pane keys have no handler: nothing happens.
    QTest::keyClick(&frame, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(&frame, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(&frame, Qt::Key_F6);
    QTest::keyClick(&frame, Qt::Key_F6, Qt::ShiftModifier);
    // The recorder is removed before the check so the later keys go to the application's own
    // handlers.
    viewerApp().removeCommandTarget(&recorder);
    // Each key ran its command exactly once and in order; the keys without a handler added
    // nothing.
    EXPECT_EQ(recorder.ran, expected);

    // The application's own keys.
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frame.childFrames().size(), 1);
    // Ctrl+O asks for one file and, with no answer queued, is cancelled without a message.
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Application, HelpIndexOpensOurPageBesideTheProgramAndAboutKorvaTheWebPage) {
    // Records the file and https URLs handed to the desktop instead of opening them.
    korva::test::UrlRecorder recorder({"file", "https"});
    CMainFrame& frame = start();
    frame.commands().execute(CmdHelpIndex);
    frame.commands().execute(CmdAboutKorva);
    ASSERT_EQ(recorder.opened.size(), 2);
    // The help index is tavion32.html in the program's directory, opened as a local file URL.
    EXPECT_EQ(recorder.opened[0],
              QUrl::fromLocalFile(QString::fromStdString(platform::programDirectory()) +
                                  "/tavion32.html"));
    // The About command opens an https page.
    EXPECT_EQ(recorder.opened[1].scheme(), "https");
}

} // namespace
} // namespace tavion
