/*
 * Builds the tray program's main window and keeps it in step with the store service. A 500 ms
 * timer, plus a socket notifier on the listener whenever one exists, drive pollTick. Log text and
 * activity reported from other threads are run on the window's own thread. The Options command
 * stops the listener, closes the session log, runs the dialog, saves an accepted change and starts
 * listening again; the command stays disabled while associations run. Closing only hides the
 * window unless Stop was confirmed.
 */
#include "mainframe.h"

#include "platform/programdir.h"
#include "platform/ui.h"
#include "providerstrings.h"
#include "storeservice.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace nimbre {
namespace {

constexpr int kPollPeriodMs = 500;
// After a request is taken its worker accepts it within moments; the watch resumes then.
constexpr int kRequestWatchPauseMs = 5;
constexpr int kTrayMenu = 3;

// Any activity other than listening or receiving, Inactive included, shows the inactive icon.
int iconOf(ProviderActivity activity) {
    switch (activity) {
    case ProviderActivity::Listening:
        return kTipListening;
    case ProviderActivity::Receiving:
        return kTipReceiving;
    case ProviderActivity::Inactive:
        break;
    }
    return kTipInactive;
}

// The default options runner. On OK it copies the dialog's options back into `options` and returns
// true; on cancel it leaves them untouched.
bool runOptionsDialog(ProviderOptions& options, bool directoryLocked, QWidget* owner) {
    OptionsDialog dialog(options, directoryLocked, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.options();
    return true;
}

} // namespace

// The poll timer and the listener watch start here, so requests are served while the window is
// still hidden.
CMainFrame::CMainFrame(StoreService& service, ProviderSettings& settings, SettingsProfile& profile,
                       ProviderSessionLog& sessionLog)
    : service_(service), settings_(settings), profile_(profile), sessionLog_(sessionLog),
      log_(new QPlainTextEdit(this)), trayMenu_(new QMenu("&Tray", this)),
      tray_(new CTrayIcon(kTrayMenu, trayMenu_, this)), runOptions_(runOptionsDialog) {
    setObjectName("NimbreClass");
    setWindowTitle(providerString(kMainTitle));
    setWindowIcon(providerIcon(2));
    statusBar()->showMessage(providerString(kReady));
    log_->setObjectName("logWindow");
    log_->setReadOnly(true);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(log_);
    resize(640, 400);
    buildMenus();
    tray_->setNotificationWindow(this);
    tray_->setIcon(kTipInactive);
    // Clear Window is enabled only while the log has text, so each change of the text rechecks it.
    connect(log_, &QPlainTextEdit::textChanged, this, &CMainFrame::updateCommandStates);
    connect(&pollTimer_, &QTimer::timeout, this, &CMainFrame::poll);
    pollTimer_.start(kPollPeriodMs);
    watchListener();
    updateCommandStates();
}

// The action is parented to the frame and named "cmd<id>", which lets command() find it again.
// Only the first line of the help text becomes the status tip.
QAction* CMainFrame::addCommand(int id, const QString& text, const QString& help) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString("cmd%1").arg(id));
    action->setData(id);
    action->setStatusTip(help.section('\n', 0, 0));
    return action;
}

QAction* CMainFrame::command(int id) const {
    // Searches only direct children, so it finds the actions made by addCommand. It returns null
    // for an id with no such action.
    return findChild<QAction*>(QString("cmd%1").arg(id), Qt::FindDirectChildrenOnly);
}

void CMainFrame::buildMenus() {
    QAction* options = addCommand(kCmdOptions, "&Options...", providerString(kOptionsHelp));
    QAction* exit = addCommand(kCmdExit, "E&xit", providerString(kExitHelp));
    QAction* statusBarItem = addCommand(kCmdStatusBar, "&Status Bar", {});
    QAction* clear = addCommand(kCmdClearWindow, "&Clear Window", providerString(kClearWindowHelp));
    QAction* about = addCommand(kCmdAbout, "&About Nimbre32...", {});
    QAction* help = addCommand(kCmdHelpIndex, "Help Index", {});
    QAction* viewLog = addCommand(kCmdViewLog, "&View Log", providerString(kViewLogHelp));
    QAction* stop = addCommand(kCmdStop, "&Stop Nimbre32", providerString(kStopHelp));
    statusBarItem->setCheckable(true);
    statusBarItem->setChecked(true);

    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(options);
    file->addSeparator();
    file->addAction(exit);
    QMenu* view = menuBar()->addMenu("&View");
    view->addAction(statusBarItem);
    view->addAction(clear);
    QMenu* helpMenu = menuBar()->addMenu("&Help");
    helpMenu->addAction(about);
    helpMenu->addAction(help);

    // The Options action is shared by the File menu and the tray menu, so enabling it once affects
    // both.
    trayMenu_->addAction(viewLog);
    trayMenu_->addAction(options);
    trayMenu_->addAction(stop);
    trayMenu_->addSeparator();
    // The tray's help item has its own text; both run the help command.
    QAction* trayHelp = trayMenu_->addAction("Help...");
    trayHelp->setData(kCmdHelpIndex);
    trayMenu_->addAction(about);
    trayMenu_->setDefaultAction(viewLog);

    // Every menu rechecks the command states just before it opens.
    for (QMenu* menu : {file, view, helpMenu, trayMenu_})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
    connect(options, &QAction::triggered, this, &CMainFrame::runOptions);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(statusBarItem, &QAction::toggled, statusBar(), &QWidget::setVisible);
    connect(clear, &QAction::triggered, log_, &QPlainTextEdit::clear);
    connect(about, &QAction::triggered, this, &CMainFrame::showAbout);
    // Help opens nimbre32.html from the program directory with the desktop's default handler for
    // local files.
    const auto openHelp = [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(
            QString::fromStdString(platform::programDirectory()) + "/nimbre32.html"));
    };
    connect(help, &QAction::triggered, this, openHelp);
    connect(trayHelp, &QAction::triggered, this, openHelp);
    connect(viewLog, &QAction::triggered, this, &CMainFrame::viewLog);
    connect(stop, &QAction::triggered, this, &CMainFrame::stopProvider);
}

// The cursor moves to the end before each insert, so new text always follows earlier output even
// if the user has clicked elsewhere in the log.
void CMainFrame::appendLog(const QString& text) {
    QMetaObject::invokeMethod(this, [this, text] {
        log_->moveCursor(QTextCursor::End);
        log_->insertPlainText(text);
        log_->ensureCursorVisible();
    });
}

void CMainFrame::showActivity(ProviderActivity activity) {
    QMetaObject::invokeMethod(this, [this, activity] {
        tray_->setIcon(iconOf(activity));
        // A restart of the listener reports itself this way and brings a new socket.
        if (activity != ProviderActivity::Receiving)
            watchListener();
        updateCommandStates();
    });
}

void CMainFrame::poll() {
    if (service_.pollTick())
        pollTimer_.start(kPollPeriodMs); // the period counts from the started worker
    // The states are rechecked after every tick, since the number of running associations may have
    // changed.
    updateCommandStates();
}

// A sender should not wait for the next period before its association is taken, and an idle
// provider should not wake its window: the listening socket tells when a request waits.
void CMainFrame::watchListener() {
    // The old notifier is dropped first, because a stop or restart closes or replaces its socket.
    // A negative socket means no listener, and then nothing is watched.
    delete requestWatch_;
    requestWatch_ = nullptr;
    const int socket = service_.listenerSocket();
    if (socket < 0)
        return;
    requestWatch_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(requestWatch_, &QSocketNotifier::activated, this, &CMainFrame::takeWaitingRequest);
}

void CMainFrame::takeWaitingRequest() {
    // The socket stays readable until the started worker has accepted the request.
    requestWatch_->setEnabled(false);
    // watchListener can delete the notifier during poll() or before the pause ends. The timer
    // therefore holds a guarded pointer and re-enables only a notifier that still exists.
    QPointer<QSocketNotifier> watch = requestWatch_;
    poll();
    QTimer::singleShot(kRequestWatchPauseMs, this, [watch] {
        if (watch)
            watch->setEnabled(true);
    });
}

void CMainFrame::updateCommandStates() {
    // Options is offered only when no association is running and no options dialog is already
    // open.
    command(kCmdOptions)->setEnabled(service_.activeAssociations() == 0 && !optionsOpen_);
    command(kCmdClearWindow)->setEnabled(!log_->document()->isEmpty());
}

// The flag, together with setReconfiguring, covers the whole dialog. The dialog runs its own event
// loop, in which the timer and the notifier can still fire.
void CMainFrame::runOptions() {
    if (optionsOpen_)
        return;
    optionsOpen_ = true;
    service_.setReconfiguring(true);
    updateCommandStates();
    // The listener is started again afterwards only if it was running before, so a provider that
    // was not listening stays stopped.
    const bool wasListening = service_.listening();
    if (wasListening) {
        service_.stop();
        tray_->setIcon(kTipInactive);
        watchListener();
    }
    ProviderOptions options = ProviderOptions::from(settings_);
    // The session log stays closed while the dialog runs and is reopened from settings_.LogFile
    // afterwards, even on cancel, so a changed log file takes effect.
    sessionLog_.close();
    if (runOptions_(options, directoryLocked_, this)) {
        // Accepted options go into the live settings, are saved to the profile, and the debug
        // switches are applied again. A cancel leaves settings and profile unchanged.
        options.storeIn(settings_);
        saveProviderSettings(profile_, settings_);
        service_.applyDebugSwitches();
    }
    sessionLog_.open(settings_.LogFile);
    // If the start fails, the tray icon stays inactive.
    if (wasListening && service_.start())
        tray_->setIcon(kTipListening);
    watchListener();
    service_.setConditionReporting();
    optionsOpen_ = false;
    service_.setReconfiguring(false);
    updateCommandStates();
}

void CMainFrame::stopProvider() {
    // Only OK sets reallyQuit_, which makes the following close() end the program instead of
    // hiding the window.
    if (platform::ui().messageBox(providerString(kReallyStop), providerString(kProgramTitle),
                                  platform::Buttons::OkCancel, platform::Icon::Question,
                                  this) != platform::IDOK)
        return;
    reallyQuit_ = true;
    close();
}

// Any other close, Exit or the title bar included, only hides the window to the tray. Only a close
// after a confirmed Stop is accepted and emits closed().
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (reallyQuit_) {
        event->accept();
        emit closed();
        return;
    }
    event->ignore();
    hide();
}

void CMainFrame::viewLog() {
    // showNormal also restores a minimized window; raise and activateWindow bring it to the front.
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::showAbout() {
    // The dialog is modal and lives on the stack. The layout gives the labels and buttons to the
    // dialog, so they are freed with it.
    QDialog about(this);
    about.setObjectName("id100");
    about.setWindowTitle("About Nimbre32");
    auto* icon = new QLabel;
    icon->setPixmap(providerIcon(2).pixmap(32, 32));
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(icon);
    layout->addWidget(new QLabel("Nimbre32 - Version 2.33"));
    layout->addWidget(new QLabel("Dicom Store Provider"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

} // namespace nimbre
