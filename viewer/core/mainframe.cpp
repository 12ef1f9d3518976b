/*
 * CMainFrame builds the main window: a work area of CChildFrame windows, a toolbar, and two
 * prebuilt sets of menus taken from the menu layout tables, all sharing the QActions of one
 * CommandActions. updateFrame swaps the menu bar between the two sets when the first frame opens
 * or the last one closes, sets the caption and refreshes command states. It runs on activation,
 * title changes and destruction of frames. A timer and each menu's aboutToShow also refresh
 * commands. Moves, resizes and state changes are fed to WindowPosition, which is loaded at
 * construction and saved at destruction.
 */
#include "viewer/core/mainframe.h"

#include "viewer/core/appsettings.h"
#include "viewer/core/artwork.h"
#include "viewer/core/childframe.h"
#include "viewer/core/commandactions.h"
#include "viewer/core/commandids.h"
#include "viewer/core/commandtable.h"
#include "viewer/core/splashwnd.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/toolbaricons.h"
#include "viewer/core/viewerservices.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace tavion {

namespace {

// Interval of the timer that keeps enabling and checks current between menu openings.
constexpr int kIdleRefreshMs = 250;
const QString kApplicationTitle = QStringLiteral("Tavion");

// "&File" becomes "menuFile".
QString menuObjectName(const QString& title) {
    QString name = title;
    name.remove('&');
    return QStringLiteral("menu") + name;
}

} // namespace

CMainFrame::CMainFrame(CommandRouter::Chain chain, QWidget* parent)
    : QMainWindow(parent), position_(WindowPosition::load(profile())) {
    setObjectName(QStringLiteral("mainFrame128"));
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);

    mdiArea_ = new QMdiArea;
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { updateFrame(); });

    // Created before the toolbar and menus, because both take their actions from it.
    commands_ = new CommandActions(this, CommandRouter(std::move(chain)));

    toolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolBar_->setObjectName(QStringLiteral("toolbar128"));
    toolBar_->setIconSize(QSize(kToolbarIconWidth, kToolbarIconHeight));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    for (int command : toolbarCommands()) {
        if (command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = commands_->action(command);
        action->setIcon(toolbarIcon(command));
        toolBar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);

    ready_ = new QLabel(QStringLiteral("Ready"));
    ready_->setObjectName(QStringLiteral("readyPane"));
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->addWidget(ready_, 1);

    for (const MenuItem& item : noDocumentMenu())
        noDocumentMenus_.push_back(buildMenu(item));
    for (const MenuItem& item : documentMenu())
        documentMenus_.push_back(buildMenu(item));
    // Set to true although no document is open, so the first updateFrame sees a difference and
    // installs the no-document menus.
    showingDocumentMenus_ = true; // so that the first update puts up menu 128
    updateFrame();

    // A remembered non-empty rectangle wins. Otherwise the size is three quarters of the primary
    // screen's available area; for example, 1920x1040 gives 1440x780.
    if (const QRect start = position_.startRect(); !start.isEmpty())
        setGeometry(start);
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4); // the window system chooses where

    connect(&idleRefresh_, &QTimer::timeout, this, &CMainFrame::refreshCommands);
    idleRefresh_.start(kIdleRefreshMs);

    CSplashWnd::showSplashScreen(this);
}

CMainFrame::~CMainFrame() {
    // The timer is stopped before the position is saved, so no refresh fires while the window is
    // being torn down.
    idleRefresh_.stop();
    position_.save(profile());
}

QMenu* CMainFrame::buildMenu(const MenuItem& submenu) {
    // Menus are children of the frame, and the menu bar does not take ownership of them.
    // updateFrame can therefore clear the bar and put the same menus back later.
    auto* menu = new QMenu(submenu.title, this);
    menu->setObjectName(menuObjectName(submenu.title));
    // Every menu, submenus included, refreshes command states just before it opens.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::refreshCommands);
    for (const MenuItem& item : submenu.items) {
        switch (item.kind) {
        case MenuItem::Kind::Command:
            menu->addAction(commands_->action(item.command));
            break;
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::Submenu:
            menu->addMenu(buildMenu(item));
            break;
        case MenuItem::Kind::RecentFiles:
            // The recent-files placeholder expands to kRecentFileCount consecutive commands from
            // CmdRecentFirst. Both menu sets share these same actions.
            for (int i = 0; i < kRecentFileCount; ++i)
                menu->addAction(commands_->action(CmdRecentFirst + i));
            break;
        }
    }
    return menu;
}

CChildFrame* CMainFrame::activeChild() const {
    // Null when there is no current subwindow or it is not a CChildFrame.
    return qobject_cast<CChildFrame*>(mdiArea_->currentSubWindow());
}

QList<CChildFrame*> CMainFrame::childFrames() const {
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (auto* frame = qobject_cast<CChildFrame*>(window))
            frames.append(frame);
    return frames;
}

void CMainFrame::addChild(CChildFrame* child) {
    mdiArea_->addSubWindow(child);
    // Once the closed frame is gone from the work area's list, the menus and caption follow.
    connect(child, &QObject::destroyed, this, [this] { updateFrame(); }, Qt::QueuedConnection);
    // A retitled document changes the caption.
    connect(child, &QWidget::windowTitleChanged, this, [this] { updateFrame(); });
    child->show();
    // Activated explicitly so that the following updateFrame puts the new frame's title in the
    // caption.
    mdiArea_->setActiveSubWindow(child);
    updateFrame();
}

void CMainFrame::showRecentFileEntries(int count) {
    for (int i = 0; i < kRecentFileCount; ++i)
        commands_->action(CmdRecentFirst + i)->setVisible(i < count || i == 0);
}

void CMainFrame::refreshCommands() {
    commands_->refresh();
}

void CMainFrame::updateFrame() {
    // Any subwindow counts as an open document.
    const bool documentOpen = !mdiArea_->subWindowList().isEmpty();
    // The bar is rebuilt only when this flips, not on every update.
    if (documentOpen != showingDocumentMenus_) {
        showingDocumentMenus_ = documentOpen;
        menuBar()->clear();
        const std::vector<MenuItem>& layout = documentOpen ? documentMenu() : noDocumentMenu();
        const std::vector<QMenu*>& menus = documentOpen ? documentMenus_ : noDocumentMenus_;
        for (QMenu* menu : menus)
            menuBar()->addMenu(menu);
        // The About item is worded differently in the two menus.
        for (const MenuItem& top : layout)
            for (const MenuItem& item : top.items)
                if (item.kind == MenuItem::Kind::Command && !item.title.isEmpty())
                    commands_->setBaseText(item.command, item.title);
    }
    const CChildFrame* child = activeChild();
    // For example, "Tavion - " followed by the active frame's title.
    setWindowTitle(child ? kApplicationTitle + QStringLiteral(" - ") + child->windowTitle()
                         : kApplicationTitle);
    refreshCommands();
}

bool CMainFrame::onCommand(int command) {
    switch (command) {
    case CmdViewToolbar:
        toolBar_->setVisible(!toolBar_->isVisible());
        return true;
    case CmdViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case CmdClose:
        // Closing destroys the frame, and its queued destroyed connection then updates the menus
        // and caption.
        mdiArea_->closeActiveSubWindow();
        return true;
    case CmdWindowCascade:
        mdiArea_->cascadeSubWindows();
        return true;
    case CmdWindowTile:
        mdiArea_->tileSubWindows();
        return true;
    case CmdWindowArrange:
        arrangeIcons();
        return true;
    default:
        return false;
    }
}

std::optional<CommandState> CMainFrame::commandState(int command) const {
    CommandState state;
    switch (command) {
    case CmdViewToolbar:
        // isHidden rather than isVisible, so the check reflects the toolbar's own state even while
        // the main window itself is not shown.
        state.checked = !toolBar_->isHidden();
        return state;
    case CmdViewStatusBar:
        state.checked = !statusBar()->isHidden();
        return state;
    case CmdClose:
    case CmdWindowCascade:
    case CmdWindowTile:
    case CmdWindowArrange:
        // The four window commands need an active frame.
        state.enabled = activeChild() != nullptr;
        return state;
    default:
        // Other commands get no state here and are left to the other targets in the chain.
        return std::nullopt;
    }
}

void CMainFrame::arrangeIcons() {
    // Minimised frames are lined up along the bottom of the work area, left to right.
    int x = 0;
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        window->move(x, mdiArea_->viewport()->height() - size.height());
        x += size.width();
    }
}

WindowState CMainFrame::currentState() const {
    if (isMinimized())
        return WindowState::Minimized;
    // Full screen is recorded as maximised.
    if (isMaximized() || isFullScreen())
        return WindowState::Maximized;
    return WindowState::Normal;
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moves before the window is shown, such as setGeometry in the constructor, are not recorded.
    if (isVisible())
        position_.moved(currentState(), geometry());
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isVisible())
        position_.resized(currentState(), geometry());
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const WindowState state = currentState();
    // The window system may report the new size before the new state: the restored rectangle
    // is the one Qt kept aside, whatever order the two came in.
    position_.resized(state, geometry());
    // After maximising, normalGeometry() holds the rectangle to return to, so it is stored as the
    // restored one.
    if (state == WindowState::Maximized && normalGeometry().isValid())
        position_.restored(normalGeometry());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; any other drag is refused.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls)
        if (url.isLocalFile() && viewerServices())
            viewerServices()->openDocument(url.toLocalFile());
}

} // namespace tavion
