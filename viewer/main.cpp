// Tavion32, the viewer: a thin main over the application object.
#include "viewer/browsers/browsercommands.h"
#include "viewer/browsers/peerspresetscommands.h"
#include "viewer/browsers/windowpresets.h"
#include "viewer/core/acquisition.h"
#include "viewer/core/mainframe.h"
#include "viewer/core/startoptions.h"
#include "viewer/core/tavionapp.h"

#include <QTimer>
#include <cstdio>

namespace {

// Long enough for the first paint of the main window and of the documents it opened.
constexpr int kScreenshotDelayMs = 1500;

// Saves the main window as `path` once it has been painted, then ends the run.
void saveScreenshotLater(tavion::CTavionApp& app, const QString& path) {
    QTimer::singleShot(kScreenshotDelayMs, &app, [&app, path] {
        const bool saved = app.mainFrame()->grab().save(path, "PNG");
        if (!saved)
            std::fprintf(stderr, "tavion32: cannot write %s\n", qPrintable(path));
        app.exit(saved ? 0 : 1);
    });
}

// The application's run from its command line to its exit; the program's exit status.
int run(tavion::CTavionApp& app) {
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    const tavion::StartOptions options = tavion::parseCommandLine(app.arguments().mid(1));
    if (options.help) {
        std::fputs(qPrintable(tavion::commandLineHelp()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "tavion32: %s\n%s", qPrintable(options.error),
                     qPrintable(tavion::commandLineHelp()));
        return 2;
    }
    if (!app.initInstance(options, tavion::defaultSessionLogPath()))
        return 1;
    if (options.print) {
        const bool printed = app.printOpenDocuments();
        app.exitInstance();
        if (!printed)
            std::fputs("tavion32: the default printer cannot print\n", stderr);
        return printed ? 0 : 1;
    }
    if (!options.screenshotPath.isEmpty())
        saveScreenshotLater(app, options.screenshotPath);
    const int status = app.exec();
    app.exitInstance();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The presets are read before the application starts and written after it has ended.
    tavion::loadPresetsFile();
    int status = 0;
    {
        tavion::CTavionApp app(argc, argv);
        tavion::BrowserCommands browsers;
        tavion::PeersPresetsCommands peersAndPresets;
        tavion::AcquisitionCommands acquisition;
        app.addCommandTarget(&browsers);
        app.addCommandTarget(&peersAndPresets);
        app.addCommandTarget(&acquisition);
        app.setDicomDirBrowserOpener(tavion::runDicomDirBrowserForFile);
        status = run(app);
    }
    tavion::savePresetsFile();
    return status;
}
