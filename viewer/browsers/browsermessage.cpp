/*
 * Shows a browser warning with one OK button, the program name as caption and the viewer's main
 * window as owner.
 */
#include "viewer/browsers/browsermessage.h"

#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

namespace tavion {

void showBrowserMessage(const QString& text) {
    platform::ui().messageBox(text, QString::fromLatin1(kProgramName), platform::Buttons::Ok,
                              platform::Icon::Warning, viewerMainWindow());
}

} // namespace tavion
