/*
 * Walks the arguments once, sorting them into files and the viewer's own switches; the first
 * unknown switch, or --screenshot without a name, stops parsing with an error and the options
 * gathered so far.
 */
#include "viewer/core/startoptions.h"

namespace tavion {

StartOptions parseCommandLine(const QStringList& arguments) {
    StartOptions options;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Anything not starting with "--" is a file, a single-dash argument included, and after
        // "--" every argument is.
        if (onlyFiles || !argument.startsWith(QStringLiteral("--"))) {
            options.files << argument;
        } else if (argument == QStringLiteral("--")) {
            onlyFiles = true;
        } else if (argument == QStringLiteral("--help")) {
            options.help = true;
        } else if (argument == QStringLiteral("--print")) {
            // Printing from the command line shows no start-up picture.
            options.print = true;
            options.showSplash = false;
        } else if (argument == QStringLiteral("--no-splash")) {
            options.showSplash = false;
        } else if (argument.startsWith(QStringLiteral("--screenshot="))) {
            // Takes everything after the first '=', so "--screenshot=a=b.png" gives "a=b.png".
            options.screenshotPath = argument.section('=', 1);
        } else if (argument == QStringLiteral("--screenshot") && i + 1 < arguments.size()) {
            // Consumes the next argument even when it starts with "--"; at the end of the list
            // this branch is skipped and the else reports the missing name.
            options.screenshotPath = arguments[++i];
        } else {
            options.error = argument == QStringLiteral("--screenshot")
                                ? QStringLiteral("--screenshot needs a file name")
                                : QStringLiteral("unknown option %1").arg(argument);
            return options;
        }
    }
    // The loop accepts "--screenshot=" with an empty name; this catches it afterwards unless
    // another screenshot switch gave a name.
    if (options.screenshotPath.isEmpty() && arguments.contains(QStringLiteral("--screenshot=")))
        options.error = QStringLiteral("--screenshot needs a file name");
    return options;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Usage: tavion32 [--print] [--no-splash] [--screenshot FILE] [--] [IMAGE ...]\n"
        "Tavion, the Korva DICOM image viewer. Opens each IMAGE given; when one cannot be\n"
        "opened the program ends (exit status 1).\n"
        "\n"
        "  --print            print each IMAGE on the default printer, then end\n"
        "  --no-splash        start without the start-up picture\n"
        "  --screenshot FILE  save a PNG of the main window once it is shown, then end\n"
        "  --help             show this text\n");
}

} // namespace tavion
