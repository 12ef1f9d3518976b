/*
 * Export commands report through two channels: message boxes titled with the program name and
 * placed over the main window, and lines printed to standard output.
 */
#include "viewer/core/exportmessage.h"

#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

#include <cstdio>

namespace tavion {

int exportMessage(const QString& text, platform::Buttons buttons, platform::Icon icon) {
    return platform::ui().messageBox(text, QString::fromLatin1(kProgramName), buttons, icon,
                                     viewerMainWindow());
}

void exportLogLine(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    // Flushing after each line keeps the log current even when standard output is buffered, as it
    // is for a pipe or file.
    std::fflush(stdout);
}

} // namespace tavion
