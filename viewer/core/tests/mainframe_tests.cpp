// The main window offscreen: its two menu bars, the toolbar, the status bar, the remembered
// position and the splash window.
#include "viewertestapp.h"

#include "platform/profile.h"
#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/childframe.h"
#include "viewer/core/commandactions.h"
#include "viewer/core/commandids.h"
#include "viewer/core/mainframe.h"
#include "viewer/core/splashwnd.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace tavion {
namespace {

using test::viewerApp;

// One line per item: "cmd<number>", "-" for a separator, "[Title]" before a submenu's items.
QStringList describe(const QMenu* menu) {
    QStringList lines;
    for (QAction* action : menu->actions()) {
        // Separators are always listed, but plain actions only when visible, so hidden commands
        // vanish from the description.
        if (action->isSeparator())
            lines << "-";
        else if (action->menu())
            lines << "[" + action->text().remove('&') + "]" << describe(action->menu()) << "[end]";
        else if (action->isVisible())
            lines << action->objectName();
    }
    return lines;
}

// Returns the menu of the first menu-bar entry whose title, without ampersands, equals `title`, or
// null when none does.
QMenu* menuTitled(QMainWindow& window, const QString& title) {
    for (QAction* action : window.menuBar()->actions())
        if (action->text().remove('&') == title)
            return action->menu();
    return nullptr;
}

// Lists the menu-bar titles in order with ampersands removed, so "&File" compares as "File".
QStringList menuTitles(QMainWindow& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text().remove('&');
    return titles;
}

// `SetUp` makes sure the shared viewer application exists and switches the splash off. Only the
// splash tests, which turn it back on, see one.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewerApp();
        CSplashWnd::enableSplashScreen(false);
    }
    // A main frame whose command chain is the frame itself and the application.
    std::unique_ptr<CMainFrame> makeFrame() {
        // The chain lambda checks `frame_`. If it runs before `frame_` is assigned below, it
        // returns only the application instead of a pointer left from an earlier frame.
        frame_ = nullptr;
        auto frame = std::make_unique<CMainFrame>([this] {
            std::vector<CommandTarget*> chain;
            if (frame_)
                chain.push_back(frame_);
            chain.push_back(&viewerApp());
            return chain;
        });
        frame_ = frame.get();
        return frame;
    }
    CMainFrame* frame_ = nullptr;
};

// With no document open the menu bar has four menus. Each expected list names actions by their
// object names, in menu order.
TEST_F(MainFrameTest, MenuWithoutDocumentListsItsItemsInOrder) {
    ASSERT_TRUE(viewerApp().initInstance(StartOptions{}, {}));
    CMainFrame& frame = *viewerApp().mainFrame();
    EXPECT_EQ(menuTitles(frame), (QStringList{"File", "Edit", "View", "Help"}));
    EXPECT_EQ(describe(menuTitled(frame, "File")),
              (QStringList{"cmd57601", "-", "cmd32808", "cmd32809", "cmd32818", "cmd32815", "-",
                           "cmd32801", "cmd32822", "cmd32810", "-", "cmd57606", "-", "cmd57616",
                           "-", "cmd57665"}));
    EXPECT_EQ(describe(menuTitled(frame, "Edit")), (QStringList{"cmd32807"}));
    EXPECT_EQ(describe(menuTitled(frame, "View")),
              (QStringList{"cmd59392", "cmd59393", "-", "cmd32812", "cmd32819", "cmd32813"}));
    EXPECT_EQ(describe(menuTitled(frame, "Help")), (QStringList{"cmd57670", "-", "cmd57664"}));
    EXPECT_EQ(frame.commands().action(CmdAbout)->text(), "&About Tavion32...");
    EXPECT_EQ(frame.commands().action(CmdOpen)->shortcut().toString(), "Ctrl+O");
    // Commands whose windows are not built here are shown, disabled.
    frame.refreshCommands();
    EXPECT_TRUE(frame.commands().action(CmdOpen)->isEnabled());
    EXPECT_FALSE(frame.commands().action(CmdUndo)->isEnabled());
    // The recent-file slot keeps the text "Recent File" and stays disabled under the fresh profile
    // that main sets up.
    EXPECT_FALSE(frame.commands().action(CmdRecentFirst)->isEnabled());
    EXPECT_EQ(frame.commands().action(CmdRecentFirst)->text(), "Recent File");
    EXPECT_TRUE(frame.commands().action(CmdViewToolbar)->isChecked());

    // Each menu is captured open at a fixed size. `exitInstance` then tears the application down,
    // so the next test's `initInstance` starts over.
    frame.resize(640, 480);
    for (const QString& title : menuTitles(frame))
        test::saveScreenshot(test::windowWithMenuOpen(&frame, menuTitled(frame, title)),
                             "mainframe-menu128-" + title);
    viewerApp().exitInstance();
}

// Opening a document adds the Tools and Window menus and extra File, Edit and View items, and the
// About text loses its "32".
TEST_F(MainFrameTest, MenuWithADocumentListsItsItemsInOrderAndGoesAwayWithIt) {
    ASSERT_TRUE(viewerApp().initInstance(StartOptions{}, {}));
    CMainFrame& frame = *viewerApp().mainFrame();
    CChildFrame* child = viewerApp().newDocument();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(menuTitles(frame), (QStringList{"File", "Edit", "View", "Tools", "Window", "Help"}));
    EXPECT_EQ(describe(menuTitled(frame, "File")),
              (QStringList{"cmd57601", "cmd57602", "cmd32802", "-", "cmd32808", "cmd32809",
                           "cmd32818", "cmd32815", "-", "cmd32801", "cmd32822", "cmd32810", "-",
                           "cmd32784", "-", "cmd57607", "cmd57609", "cmd57606", "-", "cmd57616",
                           "-", "cmd57665"}));
    EXPECT_EQ(describe(menuTitled(frame, "Edit")), (QStringList{"cmd57634", "cmd32807"}));
    EXPECT_EQ(describe(menuTitled(frame, "View")),
              (QStringList{"cmd59392", "cmd59393", "cmd32817", "cmd32785", "-", "cmd32812",
                           "cmd32819", "cmd32813"}));
    EXPECT_EQ(describe(menuTitled(frame, "Tools")),
              (QStringList{"[Zoom]", "cmd32776", "cmd32779", "cmd32780", "-", "cmd32789", "[end]",
                           "[Movie]", "cmd32800", "cmd32799", "cmd32791", "-", "cmd32805", "[end]",
                           "cmd32786", "[Subimage]", "cmd32792", "cmd32794", "cmd32793", "-",
                           "cmd32795", "-", "cmd32796", "cmd32797", "[end]", "-", "cmd32804"}));
    EXPECT_EQ(describe(menuTitled(frame, "Window")),
              (QStringList{"cmd57650", "cmd57651", "cmd57649"}));
    EXPECT_EQ(describe(menuTitled(frame, "Help")), (QStringList{"cmd57670", "-", "cmd57664"}));
    EXPECT_EQ(frame.commands().action(CmdAbout)->text(), "&About Tavion...");
    EXPECT_TRUE(child->windowTitle().startsWith("Tavion")) << child->windowTitle().toStdString();
    // While a child exists, the main title is "Tavion - " followed by the child's title. It
    // returns to plain "Tavion" once the child closes.
    EXPECT_EQ(frame.windowTitle(), "Tavion - " + child->windowTitle());
    frame.refreshCommands();
    EXPECT_TRUE(frame.commands().action(CmdWindowTile)->isEnabled());

    frame.resize(720, 520);
    frame.show();
    for (const QString& title : menuTitles(frame))
        test::saveScreenshot(test::windowWithMenuOpen(&frame, menuTitled(frame, title)),
                             "mainframe-menu129-" + title);
    // The Movie submenu is the second action of Tools, after Zoom, as in the expected listing.
    QMenu* tools = menuTitled(frame, "Tools");
    test::saveScreenshot(test::windowWithMenuOpen(&frame, tools->actions().at(1)->menu()),
                         "mainframe-menu129-Tools-Movie");

    // Closing goes through the command path. The short wait lets queued events run before the
    // menus and title are checked again.
    frame.commands().execute(CmdClose);
    QTest::qWait(50);
    EXPECT_TRUE(frame.childFrames().isEmpty());
    EXPECT_EQ(menuTitles(frame), (QStringList{"File", "Edit", "View", "Help"}));
    EXPECT_EQ(frame.windowTitle(), "Tavion");
    viewerApp().exitInstance();
}

// The toolbar is checked on a frame built by `makeFrame` without `initInstance`. Every button that
// is not a separator must have an icon, drawn at 16 by 15.
TEST_F(MainFrameTest, ToolbarButtonsInOrderWithIconsAndTips) {
    auto frame = makeFrame();
    QStringList buttons;
    for (QAction* action : frame->toolBar()->actions())
        buttons << (action->isSeparator() ? "-" : action->objectName());
    EXPECT_EQ(buttons, (QStringList{"cmd57601", "-", "cmd57634", "-", "cmd57607", "-",
                                    "cmd32781", "cmd32771", "cmd32773", "cmd32774", "-",
                                    "cmd32775", "-", "cmd32803", "-", "cmd32776", "cmd32779",
                                    "cmd32780", "-", "cmd32786", "-", "cmd57670"}));
    EXPECT_EQ(frame->toolBar()->iconSize(), QSize(16, 15));
    for (QAction* action : frame->toolBar()->actions())
        if (!action->isSeparator())
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    EXPECT_EQ(frame->commands().action(CmdFirstImage)->toolTip(), "First");
    EXPECT_EQ(frame->commands().action(CmdFirstImage)->statusTip(), "First Image");
    EXPECT_EQ(frame->commands().action(CmdHelpIndex)->toolTip(), "Help...");
    frame->show();
    test::saveScreenshot(frame->toolBar(), "mainframe-toolbar128");
}

TEST_F(MainFrameTest, StatusBarSaysReadyAndShowsTheFirstPromptLineUnderThePointer) {
    auto frame = makeFrame();
    frame->show();
    auto* ready = frame->statusBar()->findChild<QLabel*>("readyPane");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->text(), "Ready");
    EXPECT_TRUE(ready->isVisible());
    // The window must be exposed before `mouseMove`, or the hover does not reach the toolbar
    // button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QWidget* zoomIn = frame->toolBar()->widgetForAction(frame->commands().action(CmdZoomIn));
    QTest::mouseMove(zoomIn);
    QTest::qWait(20);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Zoom In");
    // While a status message is shown the Ready label is hidden. Clearing the message brings it
    // back.
    EXPECT_FALSE(ready->isVisible());
    // What a menu does for the item under the pointer.
    frame->commands().action(CmdQueryRetrieve)->showStatusText(frame.get());
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              "Query and Retrieve on a distant image server...");
    frame->statusBar()->clearMessage();
    EXPECT_TRUE(ready->isVisible());
}

// With no position stored, the window system places the frame, and a second frame lands on the
// same rectangle. Afterwards the profile holds Zoomed as 0.
TEST_F(MainFrameTest, FirstRunLeavesThePlacementToTheWindowSystem) {
    auto frame = makeFrame();
    const QRect placed = frame->geometry();
    frame.reset();
    auto again = makeFrame();
    EXPECT_EQ(again->geometry(), placed);
    EXPECT_EQ(profile().readInt("Position", "Zoomed", -1), 0);
}

TEST_F(MainFrameTest, ClosingWhileMaximisedKeepsTheRestoredRectangleForTheNextStart) {
    auto frame = makeFrame();
    frame->setGeometry(60, 70, 500, 400);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Moving after exposure fixes the restored rectangle the window system reports. Maximising
    // must not overwrite it.
    frame->move(80, 90);
    QTest::qWait(20);
    const QRect restored = frame->geometry();
    frame->showMaximized();
    QTest::qWait(50);
    ASSERT_TRUE(frame->isMaximized());
    // Destroying the frame writes its position. Right and Bottom are left plus width and top plus
    // height; for example, left 80 and width 500 give Right 580.
    frame.reset();
    EXPECT_EQ(profile().readInt("Position", "Zoomed", -1), 1);
    EXPECT_EQ(profile().readInt("Position", "Left", -1), restored.left());
    EXPECT_EQ(profile().readInt("Position", "Top", -1), restored.top());
    EXPECT_EQ(profile().readInt("Position", "Right", -1), restored.left() + restored.width());
    EXPECT_EQ(profile().readInt("Position", "Bottom", -1), restored.top() + restored.height());

    auto next = makeFrame();
    EXPECT_EQ(next->geometry(), restored);
    EXPECT_FALSE(next->isMaximized()); // recorded, not applied
}

// The scripted UI records file dialog requests, so a Ctrl+O that reached the viewer would show up
// in `fileRequests`.
TEST_F(MainFrameTest, AKeyPressDuringTheSplashRemovesItWithoutReachingTheViewer) {
    platform::ScriptedUi ui;
    CSplashWnd::enableSplashScreen(true);
    auto frame = makeFrame();
    CSplashWnd* splash = CSplashWnd::current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(440, 250));
    test::saveScreenshot(splash, "splash112");
    frame->show();
    frame->activateWindow();
    // The frame must be active so that the key click goes to it while the splash is still up.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

    // This first Ctrl+O only removes the splash. The identical second one below opens exactly one
    // file request.
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_EQ(CSplashWnd::current(), nullptr);
    EXPECT_TRUE(ui.fileRequests.empty()) << "the key opened the Open dialog";

    // With the splash gone the same key does its work.
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ui.fileRequests.size(), 1u);
}

// A click on the Open button behaves like the key. The first click closes the splash and is not
// delivered, and the second asks for one file.
TEST_F(MainFrameTest, AClickDuringTheSplashRemovesItAndIsSwallowed) {
    platform::ScriptedUi ui;
    CSplashWnd::enableSplashScreen(true);
    auto frame = makeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_NE(CSplashWnd::current(), nullptr);
    QWidget* open = frame->toolBar()->widgetForAction(frame->commands().action(CmdOpen));
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(CSplashWnd::current(), nullptr);
    EXPECT_TRUE(ui.fileRequests.empty()) << "the click reached the Open button";
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(ui.fileRequests.size(), 1u);
}

} // namespace
} // namespace tavion
