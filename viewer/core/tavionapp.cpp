/*
 * Runs the viewer's start-up and shut-down, makes its documents and handles the application-level
 * commands. initInstance creates the main frame, registers this object as the viewer services and
 * loads the settings and recent files. It then opens the command-line files before the window
 * shows and gives their views the initial update afterwards. Every opened path goes through
 * openDocument, which reuses a frame already showing the same canonical file and records the path
 * in the recent list. Commands are offered along commandChain: the active view and its document,
 * the main frame, this application, then the added targets.
 */
#include "viewer/core/tavionapp.h"

#include "platform/programdir.h"
#include "platform/sockets.h"
#include "platform/ui.h"
#include "queryretrieve/fendra32.h"
#include "viewer/core/aboutdlg.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/childframe.h"
#include "viewer/core/commandactions.h"
#include "viewer/core/commandids.h"
#include "viewer/core/commandtable.h"
#include "viewer/core/fileask.h"
#include "viewer/core/mainframe.h"
#include "viewer/core/optionsdlg.h"
#include "viewer/core/optionsmodel.h"
#include "viewer/core/peerlist.h"
#include "viewer/core/splashwnd.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QUrl>
#include <algorithm>

namespace tavion {

namespace {

const QString kTitle = QStringLiteral("Tavion");
// Description and pattern pairs separated by tabs. The index askFileName returns selects among
// them, is kept for the next Open of this run, and is 0 when the dialog is cancelled.
const QString kOpenFilter = QStringLiteral(
    "Dicom files *.dcm,*.dic\t*.dcm;*.dic\tDICOMDIR\tDICOMDIR\tAll files *.*\t*.*\t");
const QString kKorvaAddress = QStringLiteral("https://korva.example/");
const QString kHelpFile = QStringLiteral("tavion32.html");

QString settingsSection() {
    return QString::fromLatin1(kSettingsSection);
}

// Recent-file commands are a contiguous range of kRecentFileCount ids starting at CmdRecentFirst,
// and the offset is the list index, so CmdRecentFirst + 2 opens the third entry.
bool isRecentFileCommand(int command) {
    return command >= CmdRecentFirst && command < CmdRecentFirst + kRecentFileCount;
}

} // namespace

QString defaultSessionLogPath() {
    return QString::fromStdString(platform::dataDirectory(kProgramName)) +
           QStringLiteral("/logfiles/Tavion-log.txt");
}

CTavionApp::CTavionApp(int& argc, char** argv)
    : QApplication(argc, argv), recentFiles_(kRecentFileCount) {
    setApplicationName(QString::fromLatin1(kProgramName));
    setWindowIcon(QIcon());
}

// The destructor runs exitInstance again, which does nothing the second time because of the
// mainFrame_ and isOpen checks.
CTavionApp::~CTavionApp() {
    exitInstance();
}

CTavionApp* CTavionApp::instance() {
    return qobject_cast<CTavionApp*>(QCoreApplication::instance());
}

bool CTavionApp::initInstance(const StartOptions& options, const QString& sessionLogPath) {
    // Sockets start first; if they fail, nothing else is set up and the caller must end the
    // program.
    if (!platform::startSockets()) {
        platform::ui().messageBox(QStringLiteral("Windows sockets initialization failed."), kTitle,
                                  platform::Buttons::Ok, platform::Icon::Error);
        return false;
    }
    CSplashWnd::enableSplashScreen(options.showSplash);
    openFilterIndex_ = 1;
    recentFiles_.load(profile());
    appSettings().load(profile());

    // The frame calls back for the chain each time, so it sees the current active child and any
    // targets added later.
    mainFrame_ = std::make_unique<CMainFrame>([this] { return commandChain(); });
    setViewerServices(this);
    showRecentFiles();

    // Without files nothing is opened: the viewer starts without a document window.
    for (const QString& file : options.files)
        if (!openDocument(file))
            return false;

    mainFrame_->show();
    // The splash stays above the window it was made for, also without a window manager.
    if (CSplashWnd* splash = CSplashWnd::current())
        splash->raise();
    // The documents of the command line fit their frames now that the frames are laid out.
    for (CChildFrame* child : mainFrame_->childFrames())
        child->view()->onInitialUpdate();
    if (!sessionLogPath.isEmpty())
        openSessionLog(sessionLogPath);
    // The JPEG quality goes too: the library would otherwise compress with its own default
    // until Options is confirmed, while the dialog shows the stored value.
    handOptionsOn(appSettings());
    return true;
}

void CTavionApp::exitInstance() {
    if (mainFrame_) {
        mainFrame_.reset();
        setViewerServices(nullptr);
    }
    if (sessionLog_.isOpen())
        sessionLog_.close(platform::FlushOrder::StderrFirst);
}

void CTavionApp::openSessionLog(const QString& path) {
    // A log that cannot be made leaves the output where it was.
    if (!sessionLog_.open(QFile::encodeName(path).toStdString(), platform::SessionLog::Mode::Redirect,
                          true))
        return;
    sessionLog_.writeHeader(56, "* Tavion Session : ");
}

void CTavionApp::addCommandTarget(CommandTarget* target) {
    // Null and duplicate targets are ignored, so a target appears at most once in the chain.
    // Removal erases it and ignores unknown pointers.
    if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end())
        targets_.push_back(target);
}

void CTavionApp::removeCommandTarget(CommandTarget* target) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

void CTavionApp::setDicomDirBrowserOpener(std::function<void(const QString&)> opener) {
    dicomDirBrowserOpener_ = std::move(opener);
}

QPrinter& CTavionApp::printer() {
    // The printer is made on first use and kept for the run, so the choices made in Print Setup
    // carry over to later printing.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool CTavionApp::printOpenDocuments() {
    if (!mainFrame_)
        return false;
    for (CChildFrame* child : mainFrame_->childFrames())
        if (!child->view()->print(&printer()))
            return false;
    return true;
}

// The chain is rebuilt on each call. Without a main frame, only this application and the added
// targets remain.
std::vector<CommandTarget*> CTavionApp::commandChain() {
    std::vector<CommandTarget*> chain;
    if (mainFrame_) {
        if (CChildFrame* child = mainFrame_->activeChild()) {
            chain.push_back(child->view());
            chain.push_back(child->document());
        }
        chain.push_back(mainFrame_.get());
    }
    chain.push_back(this);
    chain.insert(chain.end(), targets_.begin(), targets_.end());
    return chain;
}

QWidget* CTavionApp::mainWindow() const {
    return mainFrame_.get();
}

CChildFrame* CTavionApp::findOpenDocument(const QString& path) const {
    // Canonical paths make different spellings of one file match. A file that does not exist has
    // an empty canonical path and is never reported as open.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty() || !mainFrame_)
        return nullptr;
    for (CChildFrame* child : mainFrame_->childFrames())
        if (QFileInfo(child->document()->pathName()).canonicalFilePath() == wanted)
            return child;
    return nullptr;
}

void CTavionApp::showDocument(CChildFrame* child) {
    mainFrame_->addChild(child);
    // Before the main window shows (the files of the command line) nothing is laid out yet;
    // the start-up gives those views their initial update once it has shown the window.
    if (mainFrame_->isVisible())
        child->view()->onInitialUpdate();
}

bool CTavionApp::openDocument(const QString& path) {
    if (!mainFrame_)
        return false;
    // An open file is only activated, not read again, but it still moves into the recent list.
    if (CChildFrame* open = findOpenDocument(path)) {
        mainFrame_->mdiArea()->setActiveSubWindow(open);
        rememberRecentFile(path);
        return true;
    }
    auto document = std::make_unique<CTavionDoc>();
    // A document that fails to open is destroyed here, and the recent list is left unchanged.
    if (!document->onOpenDocument(path))
        return false;
    showDocument(new CChildFrame(std::move(document)));
    rememberRecentFile(path);
    return true;
}

CChildFrame* CTavionApp::newDocument() {
    if (!mainFrame_)
        return nullptr;
    auto document = std::make_unique<CTavionDoc>();
    if (!document->onNewDocument())
        return nullptr;
    // Untitled frames are numbered per run from 1, and the count rises only for documents whose
    // onNewDocument succeeded.
    auto* child =
        new CChildFrame(std::move(document), QStringLiteral("Tavion%1").arg(++untitledCount_));
    showDocument(child);
    return child;
}

void CTavionApp::openDicomDirBrowser(const QString& path) {
    if (dicomDirBrowserOpener_) {
        dicomDirBrowserOpener_(path);
        return;
    }
    platform::ui().messageBox(
        QStringLiteral("The DICOMDIR browser is not available in this version of Tavion.\n%1")
            .arg(path),
        kTitle, platform::Buttons::Ok, platform::Icon::Information, mainWindow());
}

void CTavionApp::rememberRecentFile(const QString& path) {
    recentFiles_.add(path);
    recentFiles_.save(profile());
    showRecentFiles();
}

void CTavionApp::showRecentFiles() {
    if (mainFrame_) {
        // Shows as many recent entries as the list holds, then refreshes the command states so
        // their texts update.
        mainFrame_->showRecentFileEntries(int(recentFiles_.paths().size()));
        mainFrame_->refreshCommands();
    }
}

// Recent-file ids are checked before the switch because they form a range. A handled command
// returns true even when its dialog was cancelled, so the chain stops here.
bool CTavionApp::onCommand(int command) {
    if (isRecentFileCommand(command)) {
        openRecentFile(command - CmdRecentFirst);
        return true;
    }
    switch (command) {
    case CmdNew:
        newDocument();
        return true;
    case CmdOpen:
        openFile();
        return true;
    case CmdQueryRetrieve:
        queryRetrieve();
        return true;
    case CmdOptions:
        runOptionsDialog();
        return true;
    case CmdHelpIndex:
        helpIndex();
        return true;
    case CmdAbout: {
        CAboutDlg about(mainWindow());
        about.exec();
        return true;
    }
    case CmdAboutKorva:
        aboutKorva();
        return true;
    case CmdPrintSetup:
        printSetup();
        return true;
    case CmdExit:
        if (mainFrame_)
            mainFrame_->close();
        return true;
    default:
        return false;
    }
}

std::optional<CommandState> CTavionApp::commandState(int command) const {
    if (isRecentFileCommand(command)) {
        const int index = command - CmdRecentFirst;
        CommandState state;
        // An index past the end of the list disables the entry, and only enabled entries get a
        // text.
        state.enabled = index < recentFiles_.paths().size();
        if (state.enabled)
            state.text = recentFiles_.menuText(index);
        return state;
    }
    switch (command) {
    case CmdNew:
    case CmdOpen:
    case CmdQueryRetrieve:
    case CmdOptions:
    case CmdHelpIndex:
    case CmdAbout:
    case CmdAboutKorva:
    case CmdPrintSetup:
    case CmdExit:
        return CommandState{};
    default:
        return std::nullopt;
    }
}

void CTavionApp::openFile() {
    QString directory =
        profile().readString(settingsSection(), "LastOpenDir", defaultDiskDirectory());
    QString path;
    openFilterIndex_ = askFileName(path, directory, true, QStringLiteral("Open DICOM File"),
                                   kOpenFilter, openFilterIndex_);
    // The directory is remembered only after a file was chosen.
    if (openFilterIndex_ == 0)
        return;
    profile().writeString(settingsSection(), "LastOpenDir", directory);
    // A path ending in DICOMDIR, in any letter case, goes to the browser instead of being opened
    // as a document.
    if (path.toUpper().endsWith(QStringLiteral("DICOMDIR")))
        openDicomDirBrowser(path);
    else
        openDocument(path);
}

void CTavionApp::openRecentFile(int index) {
    // value() gives an empty string for an index outside the list, which ends the call.
    const QString path = recentFiles_.paths().value(index);
    if (path.isEmpty())
        return;
    // An entry that no longer opens leaves the list.
    if (!openDocument(path)) {
        recentFiles_.remove(index);
        recentFiles_.save(profile());
        showRecentFiles();
    }
}

void CTavionApp::queryRetrieve() {
    const QByteArray callingAe =
        profile().readString(settingsSection(), "MyAETitle", QStringLiteral("TAVION")).toLatin1();
    const QByteArray peers = peerListString(profile()).toLatin1();
    kvFendraProcessDialogWithStrings(callingAe.constData(), peers.constData(), peers.constData());
}

void CTavionApp::helpIndex() {
    const QString program = QString::fromStdString(platform::programFilePath());
    // The help page is looked for beside the program file, and a program path with no slash opens
    // nothing.
    const qsizetype slash = program.lastIndexOf('/');
    if (slash < 0)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(program.left(slash + 1) + kHelpFile));
}

void CTavionApp::aboutKorva() {
    if (QDesktopServices::openUrl(QUrl(kKorvaAddress)))
        return;
    platform::ui().messageBox(
        QStringLiteral("Tavion could not open the Korva web page.\nIts address is %1").arg(kKorvaAddress),
        kTitle, platform::Buttons::Ok, platform::Icon::Information, mainWindow());
}

void CTavionApp::printSetup() {
    QPageSetupDialog dialog(&printer(), mainWindow());
    dialog.exec();
}

} // namespace tavion
