// Messages and log lines of the export commands (movie, picture files, raw volumes, subimages).
#pragma once

#include "platform/ui.h"

#include <QString>

namespace tavion {

// A message box of the program over the main window; returns the answer.
int exportMessage(const QString& text, platform::Buttons buttons = platform::Buttons::Ok,
                  platform::Icon icon = platform::Icon::None);
// One line in the session log.
void exportLogLine(const QString& line);

} // namespace tavion
