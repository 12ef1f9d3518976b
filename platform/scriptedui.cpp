/*
 * A test double for the user-interface service. On construction it makes itself the current ui(),
 * and on destruction it puts the previous one back, so instances must nest like scopes. Each
 * prompt records its arguments in a public list, then answers from a queue the test fills
 * beforehand. Once that queue is empty it gives a fixed default. Cursor, pump and beep calls only
 * update counters.
 */
#include "scriptedui.h"

namespace platform {

ScriptedUi::ScriptedUi() : previous_(&ui()) {
    setUi(this);
}

ScriptedUi::~ScriptedUi() {
    setUi(previous_);
}

int ScriptedUi::messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                           QWidget*) {
    messages.push_back({text, title, buttons, icon});
    if (answers.empty())
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? IDOK : IDYES;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedUi::beginWaitCursor() {
    ++waitCursorDepth;
    ++waitCursorBegins;
}

void ScriptedUi::endWaitCursor() {
    // Extra end calls never drive the depth below zero, while waitCursorBegins keeps counting
    // every begin.
    if (waitCursorDepth > 0)
        --waitCursorDepth;
}

void ScriptedUi::pumpMessages(int rounds) {
    pumpedRounds += rounds;
}

FileDialogResult ScriptedUi::askFileName(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty())
        return {};
    FileDialogResult answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedUi::askDirectory(const QString& title, const QString& start, QWidget*) {
    directoryRequests.push_back({title, start});
    if (directoryAnswers.empty())
        return {};
    QString answer = directoryAnswers.front();
    directoryAnswers.pop_front();
    return answer;
}

void ScriptedUi::beep() {
    ++beeps;
}

std::optional<CompressorChoice> ScriptedUi::chooseCompressor(const BITMAPINFOHEADER* format,
                                                             QWidget*) {
    // A null format is recorded as nullopt; otherwise the header is copied, so the test can
    // inspect it after the caller's buffer is gone.
    compressorRequests.push_back(format ? std::optional(*format) : std::nullopt);
    if (compressorAnswers.empty())
        return std::nullopt;
    std::optional<CompressorChoice> answer = compressorAnswers.front();
    compressorAnswers.pop_front();
    return answer;
}

} // namespace platform
