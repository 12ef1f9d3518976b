// Reads the DICOM files of a directory (and, on request, of its sub-directories) into a
// browser's tree: every file of a directory before any sub-directory, depth first.
#pragma once

#include "viewer/browsers/browsestate.h"
#include "viewer/browsers/scanprogress.h"

#include <QString>

#include <optional>

namespace tavion {

// What the scan takes from one image file, read apart from the tree.
struct ScannedFile {
    QString patientId;
    QString patientName; // as the browsers show it
    CBrowseStudy study;
    CBrowseSeries series;
    CBrowseImage image;
};

// Reads `dir`/`name` when it is a DICOM image file the browser lists (not a DICOMDIR). Safe to
// call from several threads at once.
std::optional<ScannedFile> readImageFile(const QString& dir, const QString& name, bool partTenOnly);

class DiskScanner {
public:
    // `partTenOnly`: only files with the 128-byte preamble and "DICM" are read; otherwise
    // headerless data sets beginning with group 0008 are read as well.
    DiskScanner(BrowseState& state, bool partTenOnly, ScanProgress& progress);

    // Reads the files of `dir` (no trailing separator), then its sub-directories when
    // `recurse`. Stops after the entry being read when the state's stopRequested is set.
    // The files of a directory are read ahead on worker threads; the tree, its order and the
    // progress reports are those of reading them one at a time.
    void scanDirectory(const QString& dir, bool recurse);
    void scanSubdirectories(const QString& dir);
    // Reads one file into the tree; true when an image was added.
    bool checkFile(const QString& dir, const QString& name);

private:
    bool add(std::optional<ScannedFile> file);

    BrowseState& state_;
    bool partTenOnly_;
    ScanProgress& progress_;
};

// True for the first bytes of a data set without preamble that the browsers accept: the
// group length (0008,0000) of 4 bytes, or Image Type (0008,0008), implicit little endian.
bool isHeaderlessDicomStart(const unsigned char* head, std::size_t length);

} // namespace tavion
