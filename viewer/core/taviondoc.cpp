/*
 * Holds one loaded DICOM image with its path, caption title, patient name and modality, and
 * carries out the commands that act on the file as a whole. onOpenDocument loads the image,
 * applies any window stored for the path, and reads the two text fields that the presets and the
 * views use; onNewDocument swaps in an empty image. commandState and onCommand answer the same
 * command ids, and preset commands are offsets from CmdPresetFirst into the presets that match the
 * modality. Window changes go through setWindow, which emits windowChanged so views rebuild their
 * pictures, and saveViewParams keeps the window for the file.
 */
#include "taviondoc.h"

#include "appsettings.h"
#include "commandids.h"
#include "datasetdump.h"
#include "documenttexts.h"
#include "fileask.h"
#include "imageinfodlg.h"
#include "presetwindow.h"
#include "viewer/browsers/dicomstoredlg.h"
#include "viewer/browsers/storefile.h"
#include "viewerservices.h"
#include "viewparams.h"

#include "platform/ui.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <cstdio>

namespace tavion {
namespace {

// Builds a state with no third value; checked defaults to unchecked for commands that show no
// check mark.
CommandState enabledState(bool enabled, bool checked = false) {
    return {enabled, checked, std::nullopt};
}

// Information ids passed to the image library to read the patient name and modality texts.
constexpr int kPatientNameId = 158;
constexpr int kModalityId = 100;

// Writes the prefix and the path in the file-system encoding to standard output, and flushes so
// the line appears at once even when output is buffered.
void logLine(const char* prefix, const QString& path) {
    std::printf("%s%s\n", prefix, QFile::encodeName(path).constData());
    std::fflush(stdout);
}

// Fills an 80-byte zeroed buffer from the image library and reads it as Latin-1; the zeroing keeps
// the text terminated when the library writes nothing.
QString informationText(KVT_DicomImage& image, int id) {
    char text[80] = {};
    image.GetInformationData(id, text);
    return QString::fromLatin1(text);
}

// Shows a message box captioned with the program name over the main window and returns the button
// the platform layer reports.
int message(const QString& text, platform::Buttons buttons, platform::Icon icon) {
    return platform::ui().messageBox(text, QString::fromLatin1(kProgramName), buttons, icon,
                                     viewerMainWindow());
}

} // namespace

// Starts with an empty image object, so image() has one to dereference before any file is opened.
CTavionDoc::CTavionDoc(QObject* parent)
    : QObject(parent), image_(std::make_unique<KVT_DicomImage>()) {}

CTavionDoc::~CTavionDoc() = default;

// Replaces the image rather than clearing it, so no frame, window or bitmap of a previous file
// survives; busy is dropped and the path and title are emptied.
bool CTavionDoc::onNewDocument() {
    image_ = std::make_unique<KVT_DicomImage>();
    patientName_.clear();
    modality_.clear();
    busy_ = false;
    setPath(QString());
    return true;
}

bool CTavionDoc::onOpenDocument(const QString& path) {
    // The wait cursor lasts until the function returns, covering the load and the read of the
    // stored window.
    platform::WaitCursor wait;
    logLine("Loading file: ", path);
    // The library takes the path in the local 8-bit file-system encoding and reports success as
    // non-zero.
    const bool loaded = image_->LoadFrom(QFile::encodeName(path).constData()) != 0;
    if (loaded) {
        // A window stored for this path overrides the one the file carries; when none was stored,
        // the file's own window stays.
        const ViewParams stored = loadViewParams(path);
        if (stored.found)
            image_->SetWindowing(stored.width, stored.level);
        // The texts are read only after a successful load; after a failure the previous names
        // remain.
        patientName_ = patientNameText(informationText(*image_, kPatientNameId));
        modality_ = modalityText(informationText(*image_, kModalityId));
    } else {
        logLine("ERROR Loading file: ", path);
    }
    // The path and title are set even when loading failed, so the caption names the file that was
    // tried.
    setPath(path);
    return loaded;
}

// The title is the file name without its folder, e.g. a path ending in scans/ct1.dcm gives
// ct1.dcm; unlike setTitle, no titleChanged is emitted.
void CTavionDoc::setPath(const QString& path) {
    path_ = path;
    title_ = path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

void CTavionDoc::setTitle(const QString& title) {
    title_ = title;
    emit titleChanged(title_);
}

void CTavionDoc::setWindow(long width, long level) {
    image_->SetWindowing(width, level);
    emit windowChanged();
}

bool CTavionDoc::saveViewParams(long width, long level) const {
    // A new document has no path to store the window under, so false is returned before the
    // settings store is touched; the long values are narrowed to int for storage.
    if (path_.isEmpty())
        return false;
    return tavion::saveViewParams(path_, static_cast<int>(width), static_cast<int>(level));
}

// Returns true for every command it owns, even when the action is skipped, so the command is not
// passed on; false leaves it to another target.
bool CTavionDoc::onCommand(int command) {
    switch (command) {
    case CmdDumpToFile:
        dumpToFile();
        return true;
    case CmdImageInformation:
        showImageInformation();
        return true;
    case CmdPresetsPopup:
        if (presetsAvailable()) {
            // The menu is owned here and destroyed when exec returns, after the triggered slot of
            // any chosen item has run.
            const std::unique_ptr<QMenu> menu = presetsMenu();
            // The menu opens 4 pixels below and right of the pointer, shifted left by half its
            // width; e.g. pointer (500,300) and width 120 give (444,304).
            const QPoint at = QCursor::pos() + QPoint(4, 4);
            menu->exec(at - QPoint(menu->sizeHint().width() / 2, 0));
        }
        return true;
    case CmdDicomStore:
        quickStore();
        return true;
    case CmdSave:
        // The image file is never rewritten: Save has nothing to do.
        return true;
    default:
        // Preset commands form a contiguous range, and the offset is the index into the matching
        // presets, e.g. CmdPresetFirst+2 applies the third.
        if (command >= CmdPresetFirst && command <= CmdPresetLast) {
            applyPreset(command - CmdPresetFirst);
            return true;
        }
        return false;
    }
}

// Mirrors onCommand; nullopt means the command is not this document's, so another target decides
// its state.
std::optional<CommandState> CTavionDoc::commandState(int command) const {
    switch (command) {
    case CmdDumpToFile:
        return enabledState(!path_.isEmpty());
    case CmdImageInformation:
        return enabledState(true);
    case CmdPresetsPopup:
        return enabledState(presetsAvailable());
    case CmdDicomStore:
        return enabledState(!path_.isEmpty());
    case CmdSave:
        return enabledState(false);
    default:
        if (command >= CmdPresetFirst && command <= CmdPresetLast)
            return enabledState(true);
        return std::nullopt;
    }
}

void CTavionDoc::dumpToFile() {
    // The proposed name and its folder seed the file dialog; askFileName may change textPath and
    // returns 0 when the user cancels.
    QString textPath = proposedDumpFileName(path_);
    QString directory = QFileInfo(textPath).path();
    if (askFileName(textPath, directory, false, QStringLiteral("Select dump file"),
                    QStringLiteral("Text Files *.txt,*.dmp\t*.txt;*.dmp\tAll files *.*\t*.*\t"),
                    1) == 0)
        return;
    bool dumped = false;
    {
        platform::WaitCursor wait;
        dumped = dumpDataSet(path_, textPath);
    }
    if (!dumped) {
        message(QStringLiteral("Error while dumping Dicom dataset\nDestination disk protected or "
                               "full ?"),
                platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    // On success the user may open the text file with the desktop's default application.
    if (message(dumpSuccessQuestion(textPath), platform::Buttons::YesNo,
                platform::Icon::Question) == platform::IDYES)
        QDesktopServices::openUrl(QUrl::fromLocalFile(textPath));
}

void CTavionDoc::showImageInformation() {
    CImageInfoDlg dialog(imageInformation(*image_), viewerMainWindow());
    dialog.exec();
}

// Presets need an idle document, a grayscale image and at least one preset for the modality; the
// popup and its command share this test.
bool CTavionDoc::presetsAvailable() const {
    return !busy_ && image_->IsGrayscaleImage() &&
           !matchingPresets(windowPresets(), modality_).empty();
}

std::unique_ptr<QMenu> CTavionDoc::presetsMenu() {
    auto menu = std::make_unique<QMenu>(viewerMainWindow());
    // Items get consecutive command ids from CmdPresetFirst in the order matchingPresets returns;
    // object name and data carry the id, and triggered calls applyPreset with the item's index
    // directly.
    int command = CmdPresetFirst;
    for (const WindowPreset* preset : matchingPresets(windowPresets(), modality_)) {
        QAction* item = menu->addAction(preset->name);
        item->setObjectName(QStringLiteral("cmd%1").arg(command));
        item->setData(command);
        // Only ten preset commands exist; further presets are listed but cannot be chosen.
        item->setEnabled(command <= CmdPresetLast);
        const int index = command - CmdPresetFirst;
        connect(item, &QAction::triggered, this, [this, index] { applyPreset(index); });
        ++command;
    }
    return menu;
}

void CTavionDoc::applyPreset(int index) {
    // Matching presets are recomputed from the current modality, so an index outside that list
    // shows an error and changes nothing.
    const std::vector<const WindowPreset*> matching = matchingPresets(windowPresets(), modality_);
    if (index < 0 || index >= static_cast<int>(matching.size())) {
        message(QStringLiteral("Internal Error while locating preset range #3556"),
                platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    // The pixel bounds let presetWindow adapt the preset's width and level to this image and
    // modality before the result is applied and stored.
    long minValue = 0;
    long maxValue = 0;
    image_->GetPixelBoundaries(minValue, maxValue);
    const WindowPreset& preset = *matching[static_cast<std::size_t>(index)];
    const Window window = presetWindow(preset.width, preset.level, modality_, minValue, maxValue);
    setWindow(window.width, window.level);
    saveViewParams(window.width, window.level);
}

void CTavionDoc::quickStore() {
    // The store dialog is seeded with the MyAETitle setting, defaulting to TAVION; no choice means
    // the dialog was cancelled.
    const std::optional<DicomStoreChoice> choice = runDicomStoreDialog(
        profile().readString(kSettingsSection, "MyAETitle", QStringLiteral("TAVION")));
    if (!choice)
        return;
    // Starting at Refused means any outcome other than Stored is reported on the console and in a
    // message box.
    StoreResult result = StoreResult::Refused;
    {
        platform::WaitCursor wait;
        // A copy that could not be anonymised is never replaced by the original: nothing is sent.
        result = storeFile(*choice, path_);
    }
    if (result != StoreResult::Stored) {
        std::printf("Tavion: Transfer failed...\n");
        std::fflush(stdout);
        message(QStringLiteral("Transfer failed..."), platform::Buttons::Ok, platform::Icon::Error);
    }
}

} // namespace tavion
