/*
 * Holds the menu and toolbar tables as function-local statics built on first call. Small helpers
 * make each MenuItem kind. The frame builds its QMenus from the two menu tables and its toolbar
 * from the command list.
 */
#include "viewer/core/menulayout.h"

#include "viewer/core/commandids.h"

namespace tavion {

namespace {

using Kind = MenuItem::Kind;

// A command item. A non-empty text replaces the action's usual text while its menu bar is shown.
MenuItem cmd(int command, const QString& text = {}) {
    return {Kind::Command, command, text, {}};
}
MenuItem separator() {
    return {Kind::Separator, 0, {}, {}};
}
// One placeholder, which the frame expands into all the recent-file entries.
MenuItem recentFiles() {
    return {Kind::RecentFiles, 0, {}, {}};
}
// Items may themselves be submenus, as under Tools.
MenuItem submenu(const QString& title, std::vector<MenuItem> items) {
    return {Kind::Submenu, 0, title, std::move(items)};
}

} // namespace

const std::vector<MenuItem>& noDocumentMenu() {
    // Static, so the returned reference stays valid and the table is built only once. The frame's
    // menus follow this order exactly.
    static const std::vector<MenuItem> menu = {
        submenu("&File", {cmd(CmdOpen), separator(), cmd(CmdSelectSource), cmd(CmdAcquire),
                          cmd(CmdCapture), cmd(CmdImport), separator(), cmd(CmdBrowseDisk),
                          cmd(CmdBrowseDicomDir), cmd(CmdQueryRetrieve), separator(),
                          cmd(CmdPrintSetup), separator(), recentFiles(), separator(),
                          cmd(CmdExit)}),
        submenu("&Edit", {cmd(CmdPasteAsNewDataset)}),
        submenu("&View", {cmd(CmdViewToolbar), cmd(CmdViewStatusBar), separator(),
                          cmd(CmdDicomPeers), cmd(CmdWindowingPresets), cmd(CmdOptions)}),
        submenu("&Help", {cmd(CmdHelpIndex), separator(), cmd(CmdAbout, "&About Tavion32...")}),
    };
    return menu;
}

const std::vector<MenuItem>& documentMenu() {
    // Repeats the no-document commands and adds Close, Save As, the dump, print and copy commands,
    // the overlay and image information, the Tools submenus and the Window menu.
    static const std::vector<MenuItem> menu = {
        submenu("&File",
                {cmd(CmdOpen), cmd(CmdClose), cmd(CmdSaveAs), separator(), cmd(CmdSelectSource),
                 cmd(CmdAcquire), cmd(CmdCapture), cmd(CmdImport), separator(),
                 cmd(CmdBrowseDisk), cmd(CmdBrowseDicomDir), cmd(CmdQueryRetrieve), separator(),
                 cmd(CmdDumpToFile), separator(), cmd(CmdPrint), cmd(CmdPrintPreview),
                 cmd(CmdPrintSetup), separator(), recentFiles(), separator(), cmd(CmdExit)}),
        submenu("&Edit", {cmd(CmdCopy), cmd(CmdPasteAsNewDataset)}),
        submenu("&View", {cmd(CmdViewToolbar), cmd(CmdViewStatusBar), cmd(CmdOverlay),
                          cmd(CmdImageInformation), separator(), cmd(CmdDicomPeers),
                          cmd(CmdWindowingPresets), cmd(CmdOptions)}),
        submenu("&Tools",
                {submenu("&Zoom", {cmd(CmdZoomIn), cmd(CmdNoZoom), cmd(CmdZoomOut), separator(),
                                   cmd(CmdDuplicatedZoom)}),
                 submenu("&Movie", {cmd(CmdSpeedOn), cmd(CmdSpeedOff), cmd(CmdMovieBack),
                                    separator(), cmd(CmdBuildAvi)}),
                 cmd(CmdPanMode),
                 submenu("&Subimage", {cmd(CmdSubimageMode), cmd(CmdClearSelection),
                                       cmd(CmdAjustSelections), separator(),
                                       cmd(CmdSubimageParameters), separator(),
                                       cmd(CmdExportMultiframe), cmd(CmdExportSingleFrames)}),
                 separator(), cmd(CmdDicomStore)}),
        submenu("&Window", {cmd(CmdWindowCascade), cmd(CmdWindowTile), cmd(CmdWindowArrange)}),
        submenu("&Help", {cmd(CmdHelpIndex), separator(), cmd(CmdAbout, "&About Tavion...")}),
    };
    return menu;
}

const std::vector<int>& toolbarCommands() {
    // Zeros become separators, so CmdOpen, 0, CmdCopy gives Open, a separator, then Copy. The
    // image navigation commands, CmdMovie and CmdPresetsPopup appear here but in no menu.
    static const std::vector<int> toolbar = {
        CmdOpen,    0, CmdCopy,    0, CmdPrint,   0,         CmdFirstImage, CmdPreviousImage,
        CmdNextImage, CmdLastImage, 0, CmdMovie,   0, CmdPresetsPopup, 0,             CmdZoomIn,
        CmdNoZoom,  CmdZoomOut, 0, CmdPanMode, 0,         CmdHelpIndex};
    return toolbar;
}

} // namespace tavion
