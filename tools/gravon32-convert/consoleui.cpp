#include "consoleui.h"

#include <cstdio>

namespace gravonconvert {

int ConsoleUi::messageBox(const QString& text, const QString& title, platform::Buttons buttons,
                          platform::Icon, QWidget*) {
    // One line per box: the title, then the text with its line breaks as spaces.
    const QString line = (title.isEmpty() ? QString() : title + ": ") + text.simplified();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return buttons == platform::Buttons::YesNo || buttons == platform::Buttons::YesNoCancel
               ? platform::IDYES
               : platform::IDOK;
}

} // namespace gravonconvert
