// A Ui for tests: records everything shown and answers from queues the test fills, so logic
// that asks the user can run without windows.
#pragma once

#include "ui.h"

#include <deque>
#include <vector>

namespace platform {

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

    // Queued answers; when a queue is empty a message box answers its first button
    // (IDOK or IDYES), a file or directory dialog answers cancel.
    std::deque<int> answers;
    std::deque<FileDialogResult> fileAnswers;
    std::deque<QString> directoryAnswers;

    // What was shown, in order.
    std::vector<Message> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<DirectoryRequest> directoryRequests;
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

private:
    Ui* previous_;
};

} // namespace platform
