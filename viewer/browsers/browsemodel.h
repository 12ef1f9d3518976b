// The behaviour of the disk and DICOMDIR browser dialogs without their windows: the fields,
// the four lists and their cascade, the reading, the preview path, Open, Cancel and the store
// batch. Only the source of the tree differs between the two browsers.
#pragma once

#include "viewer/browsers/browselistbox.h"
#include "viewer/browsers/browsesource.h"
#include "viewer/browsers/scanprogress.h"
#include "viewer/browsers/storebatch.h"

#include <QElapsedTimer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace tavion {

enum class BrowseLevel { Patients = 0, Studies = 1, Series = 2, Images = 3 };

// What the model asks of its dialog. Fields go to and from the controls only on request.
class BrowseView {
public:
    virtual ~BrowseView() = default;
    virtual void takeFields() = 0; // controls -> fields
    virtual void showFields() = 0; // fields -> controls
    virtual void showList(BrowseLevel level) = 0;
    // Text written straight into the status control, not into the status field.
    virtual void showStatusLine(const QString& text) = 0;
    // Busy: everything that could start another operation or change the tree is disabled and
    // button 2 reads "Abort"; afterwards it reads "Close".
    virtual void setBusy(bool busy) = 0;
    virtual void invalidatePreview() = 0;
    virtual void closeDialog(bool accepted) = 0;
};

class BrowseModel : public ScanProgress {
public:
    explicit BrowseModel(std::unique_ptr<BrowseSource> source);

    BrowseFields fields;

    void setView(BrowseView* view) { view_ = view; }
    const BrowseSource& source() const { return *source_; }
    BrowseState& state() const { return source_->state(); }
    const BrowseListBox& list(BrowseLevel level) const { return lists_[std::size_t(level)]; }
    // The image behind an image line.
    const CBrowseImage& imageAt(int line) const;

    // The dialog opens on `directory`: flags from the settings, the last tree and selection.
    void initialise(const QString& directory);
    // "&Update": reads the tree anew.
    void update();
    // The user selected a line (patient, study, series) or changed the image selection.
    void selectLine(BrowseLevel level, int line);
    void setImageSelection(const std::vector<int>& lines);
    // "Preview Image" clicked.
    void previewToggled();
    // "...": the directory dialog.
    void pickDirectory();
    void open();
    // Button 2 ("Cancel", "Abort", "Close") and closing the window.
    void cancel();
    void storeSelection(StoreChoiceAsker& asker);

    // The preview could not be loaded: nothing is drawn until the selection changes.
    void clearPreview() { state().previewPath.clear(); }

    // Status and count changes while reading are shown and the events handled at most once per
    // interval, so that reading tens of thousands of files is not spent repainting.
    void setRefreshInterval(int milliseconds) { refreshInterval_ = milliseconds; }

    void checking(const QString& path) override;
    void imageAdded(int imagesFound) override;

private:
    BrowseListBox& listBox(BrowseLevel level) { return lists_[std::size_t(level)]; }
    void fillPatients();
    void cascade(BrowseLevel level);
    void imageSelectionChanged();
    void restoreSelection();
    void showFields();
    void pump(int rounds);
    void refreshWhenDue();
    void takeProgress();
    void setBusy(bool busy);
    bool storeOne(const DicomStoreChoice& choice, const CBrowseImage& image, int k, int n);

    std::unique_ptr<BrowseSource> source_;
    BrowseView* view_ = nullptr;
    std::array<BrowseListBox, 4> lists_{BrowseListBox(), BrowseListBox(), BrowseListBox(),
                                        BrowseListBox(true)};
    int refreshInterval_ = 40;
    QElapsedTimer sinceRefresh_;
    // What the reading reported last and the fields do not show yet (empty, 0: nothing).
    QString checkingToShow_;
    int imagesFoundToShow_ = 0;
};

} // namespace tavion
