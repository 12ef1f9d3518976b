// The viewer's application object: start-up and exit, the session log, the one way documents
// are made (New, Open, the command line, dropped files, recent files) and the application-level
// commands (Open, Query and Retrieve, Options, Help, About, Print Setup, Exit).
#pragma once

#include "platform/sessionlog.h"
#include "viewer/core/commandtarget.h"
#include "viewer/core/recentfiles.h"
#include "viewer/core/startoptions.h"
#include "viewer/core/viewerservices.h"

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

namespace tavion {

class CChildFrame;
class CMainFrame;

// Where the session log goes: "logfiles/Tavion-log.txt" below the program's data directory.
QString defaultSessionLogPath();

class CTavionApp : public QApplication, public CommandTarget, public ViewerServices {
    Q_OBJECT
public:
    CTavionApp(int& argc, char** argv);
    ~CTavionApp() override;

    static CTavionApp* instance();

    // The start-up sequence: sockets, settings, main frame, the files of the command line,
    // the session log at `sessionLogPath` (none when empty) and the libraries' diagnostic
    // flags. False when the program must end (a file of the command line failed).
    bool initInstance(const StartOptions& options, const QString& sessionLogPath);
    // Destroys the main frame (which writes its position) and closes the session log.
    void exitInstance();

    CMainFrame* mainFrame() const { return mainFrame_.get(); }
    const platform::SessionLog& sessionLog() const { return sessionLog_; }

    // Application-level command targets (browsers, import, ...), asked after the main frame
    // and the application itself, in the order they were added. Not owned; remove a target
    // before it is destroyed.
    void addCommandTarget(CommandTarget* target);
    void removeCommandTarget(CommandTarget* target);
    // Who opens the DICOMDIR browser; until one is set, a message says it is not available.
    void setDicomDirBrowserOpener(std::function<void(const QString&)> opener);

    // The printer of Print Setup, shared by printing and print preview.
    QPrinter& printer();
    // Prints every open document on printer(), as the command line's --print asks; false when
    // one cannot be printed.
    bool printOpenDocuments();
    const RecentFileList& recentFiles() const { return recentFiles_; }
    // The Open dialog's filter index of this run (1 at start).
    int openFilterIndex() const { return openFilterIndex_; }

    // An empty document in a new frame (New); null when it could not be made.
    CChildFrame* newDocument();

    QWidget* mainWindow() const override;
    bool openDocument(const QString& path) override;
    void openDicomDirBrowser(const QString& path) override;

    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;

private:
    std::vector<CommandTarget*> commandChain();
    CChildFrame* findOpenDocument(const QString& path) const;
    void showDocument(CChildFrame* child);
    void rememberRecentFile(const QString& path);
    void showRecentFiles();
    void openFile();
    void openRecentFile(int index);
    void queryRetrieve();
    void helpIndex();
    void aboutKorva();
    void printSetup();
    void openSessionLog(const QString& path);

    std::unique_ptr<CMainFrame> mainFrame_;
    std::vector<CommandTarget*> targets_;
    std::function<void(const QString&)> dicomDirBrowserOpener_;
    std::unique_ptr<QPrinter> printer_;
    RecentFileList recentFiles_;
    int openFilterIndex_ = 1;
    int untitledCount_ = 0;
    platform::SessionLog sessionLog_;
};

} // namespace tavion
