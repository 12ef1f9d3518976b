// The viewer's main window: the work area of image frames, menus 128 (no document) and 129
// (a document is open), toolbar 128, the status bar, the caption with the active document's
// title, files dropped on it, and its remembered position.
#pragma once

#include "viewer/core/commandrouter.h"
#include "viewer/core/commandtarget.h"
#include "viewer/core/menulayout.h"
#include "viewer/core/windowposition.h"

#include <QMainWindow>
#include <QTimer>
#include <vector>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace tavion {

class CChildFrame;
class CommandActions;

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    // `chain` gives the command targets to ask, in order, whenever a command runs or its
    // state is shown. Reads "Position" and shows the splash window.
    explicit CMainFrame(CommandRouter::Chain chain, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* mdiArea() const { return mdiArea_; }
    CommandActions& commands() const { return *commands_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The frame of the active document, or null.
    CChildFrame* activeChild() const;
    QList<CChildFrame*> childFrames() const;
    // Adds and shows a document's frame, which becomes the active one.
    void addChild(CChildFrame* child);
    // Shows `count` recent-file entries in the File menus (the first one also when empty).
    void showRecentFileEntries(int count);
    // Updates enabling, checks and texts of every command (the one place that does).
    void refreshCommands();
    const WindowPosition& position() const { return position_; }

    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QMenu* buildMenu(const MenuItem& submenu);
    void updateFrame();
    void arrangeIcons();
    WindowState currentState() const;

    QMdiArea* mdiArea_;
    CommandActions* commands_;
    QToolBar* toolBar_;
    QLabel* ready_;
    std::vector<QMenu*> noDocumentMenus_;
    std::vector<QMenu*> documentMenus_;
    bool showingDocumentMenus_ = false;
    WindowPosition position_;
    QTimer idleRefresh_;
};

} // namespace tavion
