/*
 * Keeps one process-wide pointer to the installed services, which it does not own, and gives null
 * for the main window when nothing is installed.
 */
#include "viewer/core/viewerservices.h"

namespace tavion {

namespace {
ViewerServices* installed = nullptr;
}

ViewerServices* viewerServices()
{
    return installed;
}

void setViewerServices(ViewerServices* services)
{
    installed = services;
}

QWidget* viewerMainWindow()
{
    return installed ? installed->mainWindow() : nullptr;
}

} // namespace tavion
