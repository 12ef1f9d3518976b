// The application's two browser commands: Browse Disk (32801) and Browse DicomDir (32822), and
// the DICOMDIR browser opened on a file named DICOMDIR chosen with Open.
#pragma once

#include "viewer/core/commandtarget.h"

#include <QString>

namespace tavion {

class BrowserCommands : public CommandTarget {
public:
    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;
};

// Runs the disk browser on the last browse directory and keeps the directory it ends with.
void runDirBrowser();
// Runs the DICOMDIR browser on `directory` and keeps the directory it ends with.
void runDicomDirBrowser(const QString& directory);
// Whether `path` names a DICOMDIR file (its last 8 characters, in any letter case).
bool isDicomDirPath(const QString& path);
// The DICOMDIR browser for a chosen DICOMDIR file: it starts on the file's directory.
void runDicomDirBrowserForFile(const QString& path);

} // namespace tavion
