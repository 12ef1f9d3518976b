/*
 * Handles the two browser commands by running the matching modal dialog. For each browser, it
 * writes the directory the dialog ended on into the application settings and the profile, so the
 * next run starts there.
 */
#include "viewer/browsers/browsercommands.h"

#include "viewer/browsers/browserdialog.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "viewer/core/viewerservices.h"

namespace tavion {

bool BrowserCommands::onCommand(int command) {
    switch (command) {
    case CmdBrowseDisk:
        runDirBrowser();
        return true;
    case CmdBrowseDicomDir:
        runDicomDirBrowser(appSettings().dicomDir);
        return true;
    default:
        return false;
    }
}

// Both browser commands get a default state; any other command gets none.
std::optional<CommandState> BrowserCommands::commandState(int command) const {
    if (command == CmdBrowseDisk || command == CmdBrowseDicomDir) {
        return CommandState{};
    }
    return std::nullopt;
}

void runDirBrowser() {
    CDirBrowserDlg dialog(appSettings().browseDir, viewerMainWindow());
    dialog.exec();
    appSettings().browseDir = dialog.directory();
    profile().writeString(QString::fromLatin1(kSettingsSection), "BrowseDir",
                          appSettings().browseDir);
}

void runDicomDirBrowser(const QString& directory) {
    CDicomDirBrowserDlg dialog(directory, viewerMainWindow());
    dialog.exec();
    appSettings().dicomDir = dialog.directory();
    profile().writeString(QString::fromLatin1(kSettingsSection), "DicomDir",
                          appSettings().dicomDir);
}

bool isDicomDirPath(const QString& path) {
    // A path shorter than 8 characters is compared whole.
    return path.right(8).compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

void runDicomDirBrowserForFile(const QString& path) {
    // The browser starts on the file's directory: "D:/cd/DICOMDIR" gives "D:/cd".
    runDicomDirBrowser(path.left(path.lastIndexOf(u'/')));
}

} // namespace tavion
