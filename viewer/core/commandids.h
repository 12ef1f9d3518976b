// The viewer's command numbers: each is one QAction (objectName "cmd<number>") of the command
// table, reached from menus, the toolbar, accelerators and popups.
#pragma once

namespace tavion {

enum Command : int {
    // Frame-level standard commands.
    CmdNew = 57600,
    CmdOpen = 57601,
    CmdClose = 57602,
    CmdSave = 57603,
    CmdPrintSetup = 57606,
    CmdPrint = 57607,
    CmdPrintPreview = 57609,
    CmdRecentFirst = 57616, // recent files 57616 to 57631
    CmdRecentLast = 57631,
    CmdCopy = 57634,
    CmdCut = 57635,
    CmdUndo = 57643,
    CmdWindowArrange = 57649,
    CmdWindowCascade = 57650,
    CmdWindowTile = 57651,
    CmdAbout = 57664,
    CmdExit = 57665,
    CmdHelpIndex = 57670,
    CmdNextPane = 57680,
    CmdPreviousPane = 57681,
    CmdViewToolbar = 59392,
    CmdViewStatusBar = 59393,

    // Cine.
    CmdPreviousImage = 32771,
    CmdNextImage = 32773,
    CmdLastImage = 32774,
    CmdMovie = 32775,
    CmdFirstImage = 32781,
    CmdMovieBack = 32791,
    CmdSpeedOff = 32799,
    CmdSpeedOn = 32800,

    // View.
    CmdZoomIn = 32776,
    CmdNoZoom = 32779,
    CmdZoomOut = 32780,
    CmdPanMode = 32786,
    CmdDuplicatedZoom = 32789,
    CmdOverlay = 32817,

    // Document.
    CmdDumpToFile = 32784,
    CmdImageInformation = 32785,
    CmdPresetsPopup = 32803,
    CmdDicomStore = 32804,
    CmdPresetFirst = 32859, // preset items 32859 to 32868
    CmdPresetLast = 32868,

    // Subimages and exports.
    CmdSubimageMode = 32792,
    CmdAjustSelections = 32793,
    CmdClearSelection = 32794,
    CmdSubimageParameters = 32795,
    CmdExportMultiframe = 32796,
    CmdExportSingleFrames = 32797,
    CmdSaveAs = 32802,
    CmdBuildAvi = 32805,
    CmdUseCompressedDibs = 32806,

    // Acquisition and import.
    CmdPasteAsNewDataset = 32807,
    CmdSelectSource = 32808,
    CmdAcquire = 32809,
    CmdImport = 32815,
    CmdCapture = 32818,

    // Browsers, network and settings.
    CmdBrowseDisk = 32801,
    CmdQueryRetrieve = 32810,
    CmdDicomPeers = 32812,
    CmdOptions = 32813,
    CmdWindowingPresets = 32819,
    CmdAboutKorva = 32821,
    CmdBrowseDicomDir = 32822,
};

} // namespace tavion
