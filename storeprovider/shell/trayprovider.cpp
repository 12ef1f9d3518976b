/*
 * Runs the tray program from start to exit. A lock file decides whether this is the first copy in
 * the session; a later copy only passes an "/O" directory through the settings and leaves. The
 * first copy starts the store service, builds the window and tray icon, and runs the event loop
 * until quit, then saves the settings and ends the service.
 */
#include "trayprovider.h"

#include "mainframe.h"
#include "platformprofile.h"
#include "programend.h"
#include "providersessionlog.h"
#include "providerstrings.h"
#include "storeservice.h"
#include "traycommandline.h"
#include "windowlog.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

namespace nimbre {
namespace {

// SIGTERM (end of the user session) and SIGINT end the program as Stop does, settings written.
void quitOnTerminationSignals() {
    watchTerminationSignals();
    // The notifier wakes the event loop when the signal descriptor becomes readable; the program
    // quits only if a termination was actually requested.
    auto* notifier = new QSocketNotifier(terminationSignalFd(), QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        if (terminationRequested())
            QCoreApplication::quit();
    });
}

// The one-copy-per-session mark (the window class "NimbreClass" of the original shell).
QString instanceLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + "/NimbreClass.lock";
}

} // namespace

int runTrayProvider(const std::vector<std::string>& args) {
    QLockFile instance(instanceLockPath());
    // A zero timeout never waits on a copy already running; the lock stays held until this
    // function returns.
    const bool secondInstance = !instance.tryLock(0);

    PlatformProfile profile;
    ProviderSettings settings = loadProviderSettings(profile, defaultLogFile());
    ProviderSessionLog sessionLog;
    sessionLog.open(settings.LogFile);
    sessionLog.writeHeader();
    const TrayCommandLine commandLine = parseTrayCommandLine(joinCommandLine(args));

    if (secondInstance) {
        if (commandLine.directory) {
            settings.DestinationDirectory = *commandLine.directory;
            profile.writeString(kDicomParametersSection, "Destination Directory",
                                settings.DestinationDirectory);
        }
        sessionLog.close();
        saveProviderSettings(profile, settings);
        return 0;
    }

    WindowLog log;
    CMainFrame* frame = nullptr;
    // The service starts before the window exists, so activity reports are dropped while frame is
    // null. The reload callback refreshes the same settings record the window is given.
    StoreService service(
        settings, log,
        [&frame](ProviderActivity activity) {
            if (frame)
                frame->showActivity(activity);
        },
        [&] { settings = loadProviderSettings(profile, defaultLogFile()); });
    const bool listening = service.start();

    CMainFrame mainFrame(service, settings, profile, sessionLog);
    frame = &mainFrame;
    QObject::connect(&log, &WindowLog::appended, &mainFrame, &CMainFrame::appendLog);
    if (!StoreService::dataDictionaryLoaded())
        log.write("Warning: no data dictionary loaded\n");
    if (!CTrayIcon::trayAvailable()) {
        // Without a tray the window is the only way to the commands.
        log.write("Warning: no system tray, Nimbre32 runs without its tray icon\n");
        mainFrame.show();
    }

    mainFrame.setDirectoryLocked(commandLine.directoryLocked);
    if (commandLine.directory)
        profile.writeString(kDicomParametersSection, "Destination Directory",
                            *commandLine.directory);
    mainFrame.trayIcon().setIcon(listening ? kTipListening : kTipInactive);
    service.applyDebugSwitches();

    // Hiding the window must not end the program; here only the window's closed signal or a
    // termination signal calls quit.
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals();
    QObject::connect(&mainFrame, &CMainFrame::closed, qApp, &QCoreApplication::quit);
    const int result = QApplication::exec();

    // After the loop the log closes before the settings are written, then the service ends and the
    // icon leaves the tray.
    sessionLog.close();
    saveProviderSettings(profile, settings);
    endService(service);
    frame = nullptr;
    mainFrame.trayIcon().setIcon(0);
    return result;
}

} // namespace nimbre
