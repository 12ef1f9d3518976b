/*
 * Builds the command table once, on first use, from a fixed list followed by generated recent-file
 * and preset entries, and answers lookups on it. A prompt holds the status text and, after a
 * newline, the tool tip; the two helpers at the end pick those lines apart.
 */
#include "viewer/core/commandtable.h"

#include "viewer/core/commandids.h"

#include <algorithm>

namespace tavion {

namespace {

// Each key combination becomes its own one-key sequence, so a command can have several alternative
// accelerators, as Copy has with Ctrl+C and Ctrl+Insert.
QList<QKeySequence> keys(std::initializer_list<QKeyCombination> combinations) {
    QList<QKeySequence> sequences;
    for (QKeyCombination combination : combinations)
        sequences.append(QKeySequence(combination));
    return sequences;
}

// Entries are grouped by menu, not sorted by number; lookups search the whole table, so the order
// only decides the order in which CommandActions adds the actions to the window.
std::vector<CommandInfo> buildTable() {
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // Entries written with {} leave keys or prompt empty; an empty prompt gives both an empty
    // status text and an empty tool tip.
    std::vector<CommandInfo> table = {
        // Files, printing and the program.
        {CmdNew, "&New", keys({ctrl | Qt::Key_N}), "Create a new empty image window\nNew"},
        {CmdOpen, "&Open...", keys({ctrl | Qt::Key_O}), "Open an image or a DICOMDIR\nOpen"},
        {CmdClose, "&Close", {}, "Close the active image\nClose"},
        {CmdSave, "&Save", keys({ctrl | Qt::Key_S}), "Save the active image\nSave"},
        {CmdPrintSetup, "P&rint Setup...", {}, "Choose the printer and the page\nPrint Setup"},
        {CmdPrint, "&Print...", keys({ctrl | Qt::Key_P}), "Print the active image\nPrint"},
        {CmdPrintPreview, "Print Pre&view", {}, "Show the page as it will be printed\nPreview"},
        {CmdCopy, "&Copy", keys({ctrl | Qt::Key_C, ctrl | Qt::Key_Insert}),
         "Copy the image to the clipboard\nCopy"},
        {CmdCut, "Cu&t", keys({shift | Qt::Key_Delete}), {}},
        {CmdUndo, "&Undo", keys({Qt::AltModifier | Qt::Key_Backspace}), {}},
        {CmdWindowArrange, "&Arrange Icons", {}, "Line up the minimised images\nArrange Icons"},
        {CmdWindowCascade, "&Cascade", {}, "Arrange the images so they overlap\nCascade"},
        {CmdWindowTile, "&Tile", {}, "Arrange the images side by side\nTile"},
        {CmdAbout, "&About Tavion32...", {}, "Show the version of Tavion\nAbout"},
        {CmdExit, "E&xit", {}, "Quit Tavion\nExit"},
        {CmdHelpIndex, "&Index", {}, "Get help about Tavion...\nHelp..."},
        {CmdNextPane, "Next Pane", keys({QKeyCombination(Qt::Key_F6)}), {}},
        {CmdPreviousPane, "Previous Pane", keys({shift | Qt::Key_F6}), {}},
        {CmdViewToolbar, "&Toolbar", {}, "Show or hide the toolbar\nToolbar"},
        {CmdViewStatusBar, "&Status Bar", {}, "Show or hide the status bar\nStatus Bar"},

        // Cine.
        {CmdPreviousImage, "&Previous Image", {}, "Previous Image\nPrevious"},
        {CmdNextImage, "&Next Image", {}, "Next Image\nNext"},
        {CmdLastImage, "&Last Image", {}, "Last Image\nLast"},
        {CmdMovie, "&Movie", {}, "Movie mode\nMovie"},
        {CmdFirstImage, "&First Image", {}, "First Image\nFirst"},
        {CmdMovieBack, "Movie &Back", {}, "Toggle Movie Direction to come back or not..."},
        {CmdSpeedOff, "Speed O&ff", keys({QKeyCombination(Qt::Key_F11)}), "Speed Off Movie"},
        {CmdSpeedOn, "Speed O&n", keys({QKeyCombination(Qt::Key_F12)}), "Speed On Movie"},

        // View.
        {CmdZoomIn, "Zoom &In", {}, "Zoom In\nZoom In"},
        {CmdNoZoom, "&No Zoom", {}, "No Zoom\nNo Zoom"},
        {CmdZoomOut, "Zoom &Out", {}, "Zoom Out\nZoom Out"},
        {CmdPanMode, "&Pan mode", keys({shift | Qt::Key_M}), "Pan mode\nPan mode"},
        {CmdDuplicatedZoom, "&Duplicated Zoom", {},
         "Toggle Duplicated / Interpolated Zoom\nDupl./Interp. Zoom"},
        {CmdOverlay, "O&verlay", {}, "Hide or Display information on image"},

        // Document.
        {CmdDumpToFile, "&Dump to file...", {}, "Dump dataset to file..."},
        {CmdImageInformation, "&Image Information...", keys({ctrl | Qt::Key_I}),
         "View Image Information..."},
        {CmdPresetsPopup, "&Presets...", {}, "Presets...\nPresets"},
        {CmdDicomStore, "Dicom &Store...", keys({QKeyCombination(Qt::Key_F8)}),
         "Dicom Store...\nDicom Store"},

        // Subimages and exports.
        {CmdSubimageMode, "&Subimage Mode", keys({ctrl | shift | Qt::Key_S}),
         "Toggle to subimages selection mode"},
        {CmdAjustSelections, "&Ajust Selections", keys({ctrl | shift | Qt::Key_A}),
         "Ajust selection rects"},
        {CmdClearSelection, "&Clear Selection", keys({ctrl | shift | Qt::Key_C}),
         "Clear selected subimages"},
        {CmdSubimageParameters, "Subimage &Parameters...", {}, "Subimage parameters..."},
        {CmdExportMultiframe, "Export as &Multiframe...", {},
         "Export Dicom Images as a multiframe..."},
        {CmdExportSingleFrames, "Export as Mono&frames...", {},
         "Export Dicom Images as several monoframe files..."},
        {CmdSaveAs, "Save &As...", {}, "Save as a Windows BMP file\nSave As..."},
        {CmdBuildAvi, "Build &AVI file...", {}, "Build AVI file...\nBuild AVI file..."},
        {CmdUseCompressedDibs, "Use &Compressed Bitmaps", {}, {}},

        // Acquisition and import.
        {CmdPasteAsNewDataset, "Paste as new &dataset...", {},
         "Paste clipboard image as new Dicom dataset..."},
        {CmdSelectSource, "Select &Source...", {}, "Select Scanner source..."},
        {CmdAcquire, "&Acquire...", {}, "Acquire a scanned image from the selected source..."},
        {CmdImport, "&Import...", keys({QKeyCombination(Qt::Key_F5)}), "Import image from file..."},
        {CmdCapture, "Ca&pture...", {}, "Capture from Meteor Board"},

        // Browsers, network and settings.
        {CmdBrowseDisk, "&Browse Disk...", keys({ctrl | Qt::Key_B}),
         "Browse a given directory on a disk"},
        {CmdQueryRetrieve, "&Query and Retrieve...", keys({ctrl | Qt::Key_Q}),
         "Query and Retrieve on a distant image server..."},
        {CmdDicomPeers, "Dicom &Peers...", {}, "Set Dicom parameters and peers"},
        {CmdOptions, "&Options...", {}, "Set Tavion options..."},
        {CmdWindowingPresets, "&Windowing Presets...", {},
         "View and Edit Windowing Presets\nPresets..."},
        {CmdAboutKorva, "About &Korva...", {}, "Visit the Korva web page\nAbout Korva"},
        {CmdBrowseDicomDir, "Browse Dicom&Dir...", keys({ctrl | Qt::Key_D}),
         "Open DicomDir Browser...\nDicomDir Browser"},
    };
    // Recent files take numbers from CmdRecentFirst upward, one per slot: with 5 slots these are
    // 57616 to 57620, so the numbers up to CmdRecentLast beyond them are not in the table.
    for (int i = 0; i < kRecentFileCount; ++i) {
        // Every recent entry starts with the same text; what a menu shows for it comes from
        // setBaseText or from a target's state text.
        CommandInfo recent{CmdRecentFirst + i, "Recent File", {}, "Open this image"};
        if (i == 0)
            recent.shortcuts = keys({QKeyCombination(Qt::Key_F9)});
        table.push_back(recent);
    }
    // The loop includes both ends: 32868 - 32859 + 1 gives 10 preset entries.
    for (int preset = CmdPresetFirst; preset <= CmdPresetLast; ++preset)
        table.push_back({preset, "Preset", {}, "Apply this windowing preset"});
    return table;
}

} // namespace

const std::vector<CommandInfo>& commandTable() {
    // A function-local static is built on the first call only, even when first calls run at once
    // on several threads; later calls return the same vector, so pointers handed out by
    // findCommand stay valid for the rest of the program.
    static const std::vector<CommandInfo> table = buildTable();
    return table;
}

const CommandInfo* findCommand(int command) {
    const auto& table = commandTable();
    // A linear search over the whole table; a number that no entry has gives null.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [command](const CommandInfo& info) { return info.command == command; });
    return it == table.end() ? nullptr : &*it;
}

QString statusText(const QString& prompt) {
    // Section 0 is everything before the first newline, or the whole prompt when it has none:
    // "Zoom In\nZoom In" gives "Zoom In", and "Speed On Movie" gives itself.
    return prompt.section('\n', 0, 0);
}

QString toolTipText(const QString& prompt) {
    // Section 1 is the text between the first and second newline; without a newline the result is
    // empty, which CommandActions takes as a sign to use the status text instead.
    return prompt.section('\n', 1, 1);
}

} // namespace tavion
