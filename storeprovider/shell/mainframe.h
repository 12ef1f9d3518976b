// `CMainFrame`: the tray program's normally hidden main window with the status bar, the
// read-only log window and the tray icon; it drives the service with the 500 ms poll timer (and
// polls at once when its listening socket shows a waiting request) and runs the menu commands
// (options, stop, clear, view log, about).
#pragma once

#include "providerdialogs.h"
#include "providerlog.h"
#include "providersessionlog.h"
#include "providersettings.h"
#include "trayicon.h"

#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace nimbre {

class StoreService;

// Menu commands by number.
enum CommandId : int {
    kCmdClearWindow = 32773,
    kCmdViewLog = 32775,
    kCmdStop = 32776,
    kCmdOptions = 32777,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdHelpIndex = 57666,
    kCmdStatusBar = 59393,
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Runs the options dialog; answers true on OK with `options` changed. Tests replace it.
    using OptionsRunner =
        std::function<bool(ProviderOptions& options, bool directoryLocked, QWidget* owner)>;

    CMainFrame(StoreService& service, ProviderSettings& settings, SettingsProfile& profile,
               ProviderSessionLog& sessionLog);

    CTrayIcon& trayIcon() { return *tray_; }
    QAction* command(int id) const;
    QMenu* trayMenu() const { return trayMenu_; }
    QPlainTextEdit* logWindow() const { return log_; }
    bool reallyQuit() const { return reallyQuit_; }
    void setDirectoryLocked(bool locked) { directoryLocked_ = locked; }
    void setOptionsRunner(OptionsRunner runner) { runOptions_ = std::move(runner); }

    // From any thread: the window shows it on its own.
    void appendLog(const QString& text);
    void showActivity(ProviderActivity activity);

signals:
    // The frame closed for good (Stop confirmed): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addCommand(int id, const QString& text, const QString& help);
    void buildMenus();
    void poll();
    // Watches the service's current listening socket, so a waiting request is polled at once.
    void watchListener();
    void takeWaitingRequest();
    void updateCommandStates();
    void runOptions();
    void stopProvider();
    void showAbout();
    void viewLog();

    StoreService& service_;
    ProviderSettings& settings_;
    SettingsProfile& profile_;
    ProviderSessionLog& sessionLog_;
    QPlainTextEdit* log_;
    QMenu* trayMenu_;
    CTrayIcon* tray_;
    QTimer pollTimer_;
    QSocketNotifier* requestWatch_ = nullptr;
    OptionsRunner runOptions_;
    bool directoryLocked_ = false;
    bool optionsOpen_ = false;
    bool reallyQuit_ = false;
};

} // namespace nimbre
