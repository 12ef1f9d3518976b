// What the viewer's command line asks for: the files to open, whether the splash may show, and
// our own switches (--print, --no-splash, --screenshot FILE, --help).
#pragma once

#include <QString>
#include <QStringList>

namespace tavion {

struct StartOptions {
    QStringList files;      // opened in order; the program ends when one fails
    bool print = false; // the files are printed on the printer of Print Setup, then the run ends
    bool showSplash = true;
    QString screenshotPath; // the main window is saved there once shown, then the program ends
    bool help = false;
    QString error;          // a switch the viewer does not know, or one missing its value
};

// `arguments` without the program name (Qt's own options already taken out).
StartOptions parseCommandLine(const QStringList& arguments);
// The --help text.
QString commandLineHelp();

} // namespace tavion
