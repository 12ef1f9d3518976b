/*
 * Implements the two tree sources: the disk source scans a directory with DiskScanner, and the
 * DICOMDIR source reads one DICOMDIR file with DicomDirReader. Each source hands its own
 * process-wide BrowseState to its reader, so the two browsers fill separate trees and format image
 * lines with their own helpers. Check box settings are kept in one settings section under separate
 * keys, so each browser remembers its own preview choice; only the disk source keeps the recurse
 * and Part 10 flags.
 */
#include "viewer/browsers/browsesource.h"

#include "viewer/browsers/browselines.h"
#include "viewer/browsers/dicomdirreader.h"
#include "viewer/browsers/diskscanner.h"
#include "viewer/browsers/referencedfile.h"
#include "viewer/core/appsettings.h"

namespace tavion {
namespace {

// Built on the first call and reused by every flag read and write.
const QString& section() {
    static const QString name = QString::fromLatin1(kSettingsSection);
    return name;
}

} // namespace

BrowseState& DiskBrowseSource::state() const {
    return diskBrowseState();
}

QString DiskBrowseSource::browsingText() const {
    return QStringLiteral("Browsing directory. Please wait...");
}

void DiskBrowseSource::read(const QString& directory, const BrowseFields& fields,
                            ScanProgress& progress) {
    // Passes the Part 10 flag to the scanner and the recurse flag to the scan itself.
    DiskScanner(state(), fields.partTenOnly, progress).scanDirectory(directory, fields.recurse);
}

QString DiskBrowseSource::imageLine(const CBrowseImage& image) const {
    return diskImageLine(image);
}

void DiskBrowseSource::loadFlags(BrowseFields& fields) const {
    // A missing key gives the default: preview and Part 10 on, recurse off. Any nonzero stored
    // value reads as on.
    fields.previewOn = profile().readInt(section(), "BrowsePreview", 1) != 0;
    fields.recurse = profile().readInt(section(), "BrowseRecurse", 0) != 0;
    fields.partTenOnly = profile().readInt(section(), "BrowsePartTenOnly", 1) != 0;
}

void DiskBrowseSource::saveFlags(const BrowseFields& fields) const {
    profile().writeInt(section(), "BrowsePreview", fields.previewOn ? 1 : 0);
    profile().writeInt(section(), "BrowseRecurse", fields.recurse ? 1 : 0);
    profile().writeInt(section(), "BrowsePartTenOnly", fields.partTenOnly ? 1 : 0);
}

BrowseState& DicomDirBrowseSource::state() const {
    return dicomDirBrowseState();
}

QString DicomDirBrowseSource::browsingText() const {
    return QStringLiteral("Browsing DICOMDIR file. Please wait...");
}

void DicomDirBrowseSource::read(const QString& directory, const BrowseFields&,
                                ScanProgress& progress) {
    // A medium copied or mounted in lower case names its DICOMDIR in lower case too.
    const QString path = ReferencedFileResolver(directory).resolve(QStringLiteral("DICOMDIR"));
    DicomDirReader(state(), progress).read(path);
}

QString DicomDirBrowseSource::imageLine(const CBrowseImage& image) const {
    return dicomDirImageLine(image);
}

void DicomDirBrowseSource::loadFlags(BrowseFields& fields) const {
    fields.previewOn = profile().readInt(section(), "DicomDirPreview", 1) != 0;
}

void DicomDirBrowseSource::saveFlags(const BrowseFields& fields) const {
    profile().writeInt(section(), "DicomDirPreview", fields.previewOn ? 1 : 0);
}

} // namespace tavion
