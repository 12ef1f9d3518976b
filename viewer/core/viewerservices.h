// What every part of the viewer may ask of the running application: its main window and the one
// way to open a document. The application installs itself at start-up; tests install a double.
#pragma once

#include <QString>

class QWidget;

namespace tavion {

class ViewerServices {
public:
    virtual ~ViewerServices() = default;
    // Owner of the viewer's dialogs and message boxes; null when there is none.
    virtual QWidget* mainWindow() const = 0;
    // Opens `path` as a document (an open document of the same path is brought forward) and
    // adds it to the recent files; false when the file cannot be opened.
    virtual bool openDocument(const QString& path) = 0;
    // Opens the DICOMDIR browser on `path`.
    virtual void openDicomDirBrowser(const QString& path) = 0;
};

// The installed services, or null (tests without an application).
ViewerServices* viewerServices();
// Installs `services` (not owned); null removes them.
void setViewerServices(ViewerServices* services);
// viewerServices()->mainWindow(), or null.
QWidget* viewerMainWindow();

} // namespace tavion
