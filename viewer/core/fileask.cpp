/*
 * Wraps the platform file dialog. askFileName fills a request from the caller's path, directory
 * and filter, and writes the chosen path and its directory back only when a file was picked.
 * askFileNamePair builds a one-entry, tab-separated filter for it.
 */
#include "viewer/core/fileask.h"

#include "platform/ui.h"
#include "viewer/core/viewerservices.h"

namespace tavion {

int askFileName(QString& path, QString& directory, bool open, const QString& title,
                const QString& filter, int filterIndex)
{
    platform::FileDialogRequest request;
    request.open = open;
    request.title = title;
    request.filter = filter;
    request.filterIndex = filterIndex;
    request.directory = directory;
    // The proposed name is cut to 260 characters before the dialog sees it.
    request.fileName = path.left(260);
    request.owner = viewerMainWindow();
    const platform::FileDialogResult result = platform::ui().askFileName(request);
    // An empty path counts as a cancel and leaves `path` and `directory` unchanged.
    if (result.path.isEmpty())
        return 0;
    path = result.path;
    const qsizetype slash = path.lastIndexOf('/');
    // For "/data/a.dcm" the directory becomes "/data"; a path without a slash gives an empty
    // directory.
    directory = slash >= 0 ? path.left(slash) : QString();
    return result.filterIndex;
}

int askFileNamePair(QString& path, QString& directory, bool open, const QString& title,
                    const QString& description, const QString& pattern, int filterIndex)
{
    // For example, description "Text" and pattern "*.txt" give the filter "Text\t*.txt\t".
    return askFileName(path, directory, open, title, description + '\t' + pattern + '\t',
                       filterIndex);
}

} // namespace tavion
