// The viewer's file-name dialogs over platform::ui(): a tab-separated filter string, a start
// directory and a preselected 1-based filter index; the chosen path and the directory it is in
// come back, with the index of the filter selected when the dialog closed.
#pragma once

#include <QString>

namespace tavion {

// 0 when the user cancels; else the selected filter's 1-based index, with `path` set to the
// chosen file and `directory` to the part of it before its last "/".
int askFileName(QString& path, QString& directory, bool open, const QString& title,
                const QString& filter, int filterIndex);
// The same with a filter of one description and one pattern.
int askFileNamePair(QString& path, QString& directory, bool open, const QString& title,
                    const QString& description, const QString& pattern, int filterIndex);

} // namespace tavion
