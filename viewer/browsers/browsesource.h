// Where a browser's tree comes from: the files of a directory, or a DICOMDIR. The browse model
// does everything else the same way for both.
#pragma once

#include "viewer/browsers/browsestate.h"
#include "viewer/browsers/scanprogress.h"

#include <QString>

namespace tavion {

// The dialog fields both browsers share, and the two check boxes only the disk browser has.
struct BrowseFields {
    QString directory;
    bool previewOn = true;
    bool recurse = false;
    bool partTenOnly = true;
    QString statusText;
    QString countText;
};

class BrowseSource {
public:
    virtual ~BrowseSource() = default;
    // This browser's process-wide state.
    virtual BrowseState& state() const = 0;
    // The status shown when "&Update" is pressed.
    virtual QString browsingText() const = 0;
    // Fills the (emptied) tree from `directory` (its trailing separator dropped).
    virtual void read(const QString& directory, const BrowseFields& fields,
                      ScanProgress& progress) = 0;
    virtual QString imageLine(const CBrowseImage& image) const = 0;
    // Whether the dialog has the "Recurse sub-directories" and "Only Part 10 files" boxes.
    virtual bool hasDiskOptions() const = 0;
    // A preview that cannot be loaded: message box, or cleared silently.
    virtual bool previewFailureSilent() const = 0;
    // The check box settings, read when the dialog opens and written on Open and Cancel.
    virtual void loadFlags(BrowseFields& fields) const = 0;
    virtual void saveFlags(const BrowseFields& fields) const = 0;
};

class DiskBrowseSource : public BrowseSource {
public:
    BrowseState& state() const override;
    QString browsingText() const override;
    void read(const QString& directory, const BrowseFields& fields,
              ScanProgress& progress) override;
    QString imageLine(const CBrowseImage& image) const override;
    bool hasDiskOptions() const override { return true; }
    bool previewFailureSilent() const override { return false; }
    void loadFlags(BrowseFields& fields) const override;
    void saveFlags(const BrowseFields& fields) const override;
};

class DicomDirBrowseSource : public BrowseSource {
public:
    BrowseState& state() const override;
    QString browsingText() const override;
    void read(const QString& directory, const BrowseFields& fields,
              ScanProgress& progress) override;
    QString imageLine(const CBrowseImage& image) const override;
    bool hasDiskOptions() const override { return false; }
    bool previewFailureSilent() const override { return true; }
    void loadFlags(BrowseFields& fields) const override;
    void saveFlags(const BrowseFields& fields) const override;
};

} // namespace tavion
