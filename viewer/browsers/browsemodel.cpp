/*
 * Runs a browser dialog's behaviour through the BrowseView interface: the model holds the fields
 * and the four list boxes, while the source supplies the tree, its kept state and the image lines.
 * Selecting a patient, study or series refills the level below and selects its first line, down to
 * the images. update reads the tree synchronously and takes progress reports as ScanProgress.
 * scanInProgress and stopRequested let cancel stop a read or a store batch between events.
 */
#include "viewer/browsers/browsemodel.h"

#include "platform/ui.h"
#include "viewer/browsers/browselines.h"
#include "viewer/browsers/browsermessage.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

namespace tavion {
namespace {

// Drops one trailing slash before reading: "C:/scans/" is read as "C:/scans", and "C:/scans" is
// passed unchanged.
QString withoutTrailingSeparator(const QString& directory) {
    return directory.endsWith(u'/') ? directory.chopped(1) : directory;
}

} // namespace

BrowseModel::BrowseModel(std::unique_ptr<BrowseSource> source) : source_(std::move(source)) {}

// Casts the stored node back to an image; only the images list holds CBrowseImage pointers, so
// `line` must be one of its rows.
const CBrowseImage& BrowseModel::imageAt(int line) const {
    return *static_cast<const CBrowseImage*>(list(BrowseLevel::Images).line(line).node);
}

void BrowseModel::showFields() {
    if (view_) {
        view_->showFields();
    }
}

void BrowseModel::pump(int rounds) {
    platform::ui().pumpMessages(rounds);
}

void BrowseModel::setBusy(bool busy) {
    if (view_) {
        view_->setBusy(busy);
    }
}

// Flags are loaded before the first showFields so the check boxes open with their saved values; a
// tree kept from an earlier read is listed again without rereading.
void BrowseModel::initialise(const QString& directory) {
    fields.directory = directory;
    source_->loadFlags(fields);
    showFields();
    if (!state().tree.empty()) {
        fillPatients();
        restoreSelection();
    }
    fields.countText = imageCountText(state().imagesFound, false);
    showFields();
}

void BrowseModel::restoreSelection() {
    const SavedBrowseSelection saved = state().savedSelection;
    if (saved.patient == -1) {
        selectLine(BrowseLevel::Patients, 0);
        return;
    }
    selectLine(BrowseLevel::Patients, saved.patient);
    if (saved.study == -1) {
        return;
    }
    selectLine(BrowseLevel::Studies, saved.study);
    if (saved.series == -1) {
        return;
    }
    selectLine(BrowseLevel::Series, saved.series);
    if (saved.image == -1) {
        return;
    }
    BrowseListBox& images = listBox(BrowseLevel::Images);
    images.deselect(0);
    images.select(saved.image);
    if (view_) {
        view_->showList(BrowseLevel::Images);
    }
    imageSelectionChanged();
}

// Controls are read into the fields first, so the read uses the directory and options as currently
// shown.
void BrowseModel::update() {
    if (view_) {
        view_->takeFields();
    }
    fields.statusText = source_->browsingText();
    showFields();
    pump(5);
    for (BrowseListBox& list : lists_) {
        list.reset();
    }
    for (const BrowseLevel level :
         {BrowseLevel::Patients, BrowseLevel::Studies, BrowseLevel::Series, BrowseLevel::Images}) {
        if (view_) {
            view_->showList(level);
        }
    }
    imageSelectionChanged();
    platform::ui().beginWaitCursor();

    BrowseState& st = state();
    st.tree.clear();
    st.scanInProgress = true;
    st.stopRequested = false;
    st.imagesFound = 0;
    fields.countText = imageCountText(0, false);
    showFields();
    pump(5);
    setBusy(true);
    // An invalid timer makes the first report of this read refresh at once.
    sinceRefresh_.invalidate();
    checkingToShow_.clear();
    imagesFoundToShow_ = 0;
    // The read runs until it is done or stopped; cancel sets stopRequested from the events pumped
    // while the read reports progress.
    source_->read(withoutTrailingSeparator(fields.directory), fields, *this);
    // Shows the last path and count, which may have arrived inside an interval and only been
    // stored.
    takeProgress();
    setBusy(false);
    if (st.stopRequested) {
        fields.statusText = QStringLiteral("Browse Aborted");
        showFields();
    }
    st.scanInProgress = false;
    st.stopRequested = false;

    platform::ui().endWaitCursor();
    fillPatients();
    selectLine(BrowseLevel::Patients, 0);
    fields.statusText = QStringLiteral("Ready");
    showFields();
    pump(5);
}

// With the 40 ms default, a report 10 ms after the last refresh is only stored; the first report
// 40 ms or more after it shows everything stored and pumps events.
void BrowseModel::refreshWhenDue() {
    if (sinceRefresh_.isValid() && sinceRefresh_.elapsed() < refreshInterval_) {
        return;
    }
    takeProgress();
    showFields();
    pump(5);
    sinceRefresh_.start();
}

// The texts are built when they are shown, not once per file read.
void BrowseModel::takeProgress() {
    if (!checkingToShow_.isEmpty()) {
        fields.statusText = QStringLiteral("Checking ") + checkingToShow_;
        checkingToShow_.clear();
    }
    if (imagesFoundToShow_ > 0) {
        fields.countText = imageCountText(imagesFoundToShow_, true);
        imagesFoundToShow_ = 0;
    }
}

void BrowseModel::checking(const QString& path) {
    checkingToShow_ = path;
    refreshWhenDue();
}

void BrowseModel::imageAdded(int imagesFound) {
    imagesFoundToShow_ = imagesFound;
    refreshWhenDue();
}

void BrowseModel::fillPatients() {
    std::vector<BrowseLine> lines;
    for (const auto& patient : state().tree.nodes()) {
        lines.push_back({patientLine(*patient), patient.get()});
    }
    listBox(BrowseLevel::Patients).fill(std::move(lines));
    if (view_) {
        view_->showList(BrowseLevel::Patients);
    }
}

// Images replace the whole selection; the other levels hold one line, so the previous line is
// dropped and the levels below are refilled.
void BrowseModel::selectLine(BrowseLevel level, int line) {
    if (level == BrowseLevel::Images) {
        setImageSelection({line});
        return;
    }
    listBox(level).select(line);
    if (view_) {
        view_->showList(level);
    }
    cascade(level);
}

// Recurses through selectLine: a patient fills the studies and selects the first, which fills the
// series, which fills the images. With no line selected, as in an empty list, the lists below keep
// their lines.
void BrowseModel::cascade(BrowseLevel level) {
    const int selected = list(level).current();
    if (selected < 0) {
        return;
    }
    const void* node = list(level).line(selected).node;
    std::vector<BrowseLine> lines;
    BrowseLevel below = BrowseLevel::Studies;
    switch (level) {
    case BrowseLevel::Patients:
        for (const auto& study : static_cast<const CBrowsePatient*>(node)->studies.nodes()) {
            lines.push_back({studyLine(*study), study.get()});
        }
        break;
    case BrowseLevel::Studies:
        below = BrowseLevel::Series;
        for (const auto& series : static_cast<const CBrowseStudy*>(node)->series.nodes()) {
            lines.push_back({seriesLine(*series), series.get()});
        }
        break;
    case BrowseLevel::Series:
        below = BrowseLevel::Images;
        for (const auto& image : static_cast<const CBrowseSeries*>(node)->images.nodes()) {
            lines.push_back({source_->imageLine(*image), image.get()});
        }
        break;
    case BrowseLevel::Images:
        return;
    }
    listBox(below).fill(std::move(lines));
    selectLine(below, 0);
}

void BrowseModel::setImageSelection(const std::vector<int>& lines) {
    listBox(BrowseLevel::Images).setSelection(lines);
    if (view_) {
        view_->showList(BrowseLevel::Images);
    }
    imageSelectionChanged();
}

// A preview path is set only for a single selected image with Preview Image on. The status control
// shows the selected file, the count or nothing, without touching statusText.
void BrowseModel::imageSelectionChanged() {
    const std::vector<int> selected = list(BrowseLevel::Images).selection();
    QString line;
    if (selected.empty()) {
        state().previewPath.clear();
    } else if (selected.size() == 1) {
        const CBrowseImage& image = imageAt(selected.front());
        state().previewPath = fields.previewOn ? image.path : QString();
        line = QStringLiteral("Selected: %1/%2").arg(fields.directory, image.fileName);
    } else {
        state().previewPath.clear();
        line = QStringLiteral("%1 images selected").arg(selected.size());
    }
    if (view_) {
        view_->showStatusLine(line);
        view_->invalidatePreview();
    }
}

void BrowseModel::previewToggled() {
    if (view_) {
        view_->takeFields();
    }
    imageSelectionChanged();
}

void BrowseModel::pickDirectory() {
    const QString chosen = platform::ui().askDirectory(QStringLiteral("Select Directory"),
                                                       fields.directory, viewerMainWindow());
    if (chosen.isEmpty()) {
        return;
    }
    fields.directory = chosen;
    showFields();
}

void BrowseModel::open() {
    const std::vector<int> selected = list(BrowseLevel::Images).selection();
    if (selected.empty()) {
        showBrowserMessage(QStringLiteral("No image selected !"));
        return;
    }
    if (view_) {
        view_->takeFields();
    }
    source_->saveFlags(fields);
    std::vector<QString> paths;
    for (const int line : selected) {
        paths.push_back(imageAt(line).path);
    }
    // Read by restoreSelection next time; only the last selected image is kept, so a multiple
    // selection comes back as that one line.
    state().savedSelection = {list(BrowseLevel::Patients).current(),
                              list(BrowseLevel::Studies).current(),
                              list(BrowseLevel::Series).current(), selected.back()};
    for (const QString& path : paths) {
        if (ViewerServices* services = viewerServices()) {
            services->openDocument(path);
        }
    }
    if (view_) {
        view_->closeDialog(true);
    }
}

// During a read or store batch this only asks the running loop to stop; otherwise the options are
// saved and the dialog is closed as rejected.
void BrowseModel::cancel() {
    if (state().scanInProgress) {
        state().stopRequested = true;
        return;
    }
    if (view_) {
        view_->takeFields();
    }
    source_->saveFlags(fields);
    if (view_) {
        view_->closeDialog(false);
    }
}

// k and n number the status texts, as in "[2/5] Storing image"; false, after its message, ends the
// batch.
bool BrowseModel::storeOne(const DicomStoreChoice& choice, const CBrowseImage& image, int k,
                           int n) {
    AnonymizedCopy copy;
    if (choice.anonymize) {
        fields.statusText = QString::asprintf("[%d/%d] Anonymization", k, n);
        showFields();
        pump(10);
        copy = anonymizeFile(image.path, choice.newId, choice.newName, choice.darkenRect());
        if (!copy) {
            // Sending the file itself would let the patient's identity leave the workstation.
            showBrowserMessage(QStringLiteral("Anonymization failed for image\n") + image.path);
            return false;
        }
        fields.statusText = QStringLiteral("Done");
        showFields();
        pump(10);
    }
    fields.statusText = QString::asprintf("[%d/%d] Storing image", k, n);
    showFields();
    pump(5);
    const QString file = copy ? QString::fromLocal8Bit(copy.path().c_str()) : image.path;
    if (!storeFileResponsively(choice, file)) {
        showBrowserMessage(QStringLiteral("Transfer failed for image\n") + image.path);
        return false;
    }
    return true;
}

// The own title is asked for with the saved one as default, and saved back before anything is
// sent.
void BrowseModel::storeSelection(StoreChoiceAsker& asker) {
    const std::vector<int> selected = list(BrowseLevel::Images).selection();
    const int n = int(selected.size());
    if (n == 0) {
        showBrowserMessage(
            QStringLiteral("No image selected !\nSorry...\nCan't store anything..."));
        return;
    }
    const QString section = QString::fromLatin1(kSettingsSection);
    std::optional<DicomStoreChoice> choice =
        asker.askStoreChoice(profile().readString(section, "MyAETitle", "TAVION"));
    if (!choice) {
        return;
    }
    if (choice->ownTitle.isEmpty()) {
        choice->ownTitle = QStringLiteral("TAVION");
    }
    profile().writeString(section, "MyAETitle", choice->ownTitle);

    // The lines are copied first: nothing below may change the list, but the loop pumps events.
    std::vector<const CBrowseImage*> images;
    for (const int line : selected) {
        images.push_back(&imageAt(line));
    }
    platform::ui().beginWaitCursor();
    // Makes cancel request a stop instead of closing while the batch runs.
    state().scanInProgress = true;
    state().stopRequested = false;
    setBusy(true);
    int k = 1;
    for (const CBrowseImage* image : images) {
        // The stop request is checked before each image, so an image being sent finishes first.
        if (state().stopRequested || !storeOne(*choice, *image, k, n)) {
            break;
        }
        k += 1;
    }
    state().scanInProgress = false;
    state().stopRequested = false;
    setBusy(false);
    fields.statusText = QStringLiteral("Ready");
    showFields();
    pump(5);
    platform::ui().endWaitCursor();
}

} // namespace tavion
