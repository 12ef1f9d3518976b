// The user-interface services the suite's logic calls (message boxes, wait cursor, pumping
// messages, file and directory dialogs, beep), behind one interface that tests replace.
#pragma once

#include "platform/gdi.h"
#include "platform/videocompressor.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
// Message box answers with their Windows numbers.
enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
    bool open = true;
    QString title;
    // Description and pattern fields, each followed by a tab; patterns separated by ";".
    QString filter;
    // 1-based index of the filter shown first; 0 also means the first.
    int filterIndex = 1;
    QString directory; // where the dialog starts, when not empty
    QString fileName;  // proposed name, may be empty
    QWidget* owner = nullptr;
};

struct FileDialogResult {
    QString path;        // empty on cancel
    int filterIndex = 0; // 1-based index of the filter selected at the end, 0 on cancel
};

class Ui {
public:
    virtual ~Ui() = default;
    virtual int messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                           QWidget* owner = nullptr) = 0;
    // Wait cursors nest; each begin needs one end.
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;
    // Handles the events pending now, `rounds` times.
    virtual void pumpMessages(int rounds = 1) = 0;
    virtual FileDialogResult askFileName(const FileDialogRequest& request) = 0;
    // The chosen directory, empty on cancel.
    virtual QString askDirectory(const QString& title, const QString& start,
                                 QWidget* owner = nullptr) = 0;
    virtual void beep() = 0;
    // The compressor for movie frames of `format` (null when unknown); nothing on cancel.
    virtual std::optional<CompressorChoice> chooseCompressor(const BITMAPINFOHEADER* format,
                                                             QWidget* owner = nullptr) = 0;
};

// The installed service: the Qt one unless setUi installed another. User-interface thread only.
Ui& ui();
// Installs `replacement` (not owned); null goes back to the Qt service.
void setUi(Ui* replacement);

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor() { ui().beginWaitCursor(); }
    ~WaitCursor() { ui().endWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// One description/pattern pair of a tab-separated filter string.
struct FileFilter {
    QString description;
    QStringList patterns;
};
// The pairs of a filter string; a trailing description without pattern is dropped.
std::vector<FileFilter> parseFileFilter(const QString& filter);
// The same as QFileDialog name filters: "description (pattern pattern)".
QStringList qtNameFilters(const QString& filter);

// A Ui for tests: records everything shown and answers from queues the test fills, so logic
// that asks the user runs without windows.
class ScriptedUi : public Ui {
public:
    struct Message {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
    };
    struct DirectoryRequest {
        QString title;
        QString start;
    };

    // Installs itself as ui() for its lifetime and restores the previous one afterwards.
    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // Queued answers; when a queue is empty a message box answers its first button
    // (IDOK or IDYES), a file or directory dialog answers cancel.
    std::deque<int> answers;
    std::deque<FileDialogResult> fileAnswers;
    std::deque<QString> directoryAnswers;
    // An empty queue answers cancel.
    std::deque<std::optional<CompressorChoice>> compressorAnswers;

    // What was shown, in order.
    std::vector<Message> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<DirectoryRequest> directoryRequests;
    // The format each compressor choice was asked for; nothing when it was unknown.
    std::vector<std::optional<BITMAPINFOHEADER>> compressorRequests;
    int waitCursorDepth = 0;
    int waitCursorBegins = 0;
    int pumpedRounds = 0;
    int beeps = 0;

    int messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   QWidget* owner = nullptr) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    void pumpMessages(int rounds = 1) override;
    FileDialogResult askFileName(const FileDialogRequest& request) override;
    QString askDirectory(const QString& title, const QString& start,
                         QWidget* owner = nullptr) override;
    void beep() override;
    std::optional<CompressorChoice> chooseCompressor(const BITMAPINFOHEADER* format,
                                                     QWidget* owner = nullptr) override;

private:
    Ui* previous_;
};

} // namespace platform
