// What a reading of files or of a DICOMDIR tells the browser while it runs.
#pragma once

#include <QString>

namespace tavion {

class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // The file at `path` is checked next (status line "Checking <path>").
    virtual void checking(const QString& path) = 0;
    // An image was added; `imagesFound` is the new count.
    virtual void imageAdded(int imagesFound) = 0;
};

} // namespace tavion
