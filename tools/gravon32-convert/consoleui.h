// The converter's user-interface service: a command-line program has no windows, so the
// library's message boxes become lines on standard error, answered with their first button.
#pragma once

#include "platform/ui.h"

namespace gravonconvert {

class ConsoleUi : public platform::Ui {
public:
    int messageBox(const QString& text, const QString& title, platform::Buttons buttons,
                   platform::Icon icon, QWidget* owner = nullptr) override;
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    void pumpMessages(int) override {}
    platform::FileDialogResult askFileName(const platform::FileDialogRequest&) override {
        return {};
    }
    QString askDirectory(const QString&, const QString&, QWidget* = nullptr) override { return {}; }
    void beep() override {}
    // A still picture needs no movie compressor.
    std::optional<platform::CompressorChoice> chooseCompressor(const platform::BITMAPINFOHEADER*,
                                                               QWidget* = nullptr) override {
        return std::nullopt;
    }
};

} // namespace gravonconvert
