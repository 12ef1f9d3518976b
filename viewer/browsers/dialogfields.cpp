/*
 * Parses integer fields and shows the viewer's warning message boxes.
 */
#include "viewer/browsers/dialogfields.h"

#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

namespace tavion {

std::optional<int> integerFieldValue(const QString& text)
{
    bool ok = false;
    // Example: " 42 " gives 42, while "4x" gives nothing because toInt fails.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void showViewerMessage(const QString& text)
{
    platform::ui().messageBox(text, QString::fromLatin1(kProgramName), platform::Buttons::Ok,
                              platform::Icon::Warning, viewerMainWindow());
}

} // namespace tavion
