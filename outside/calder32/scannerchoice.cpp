/*
 * Keeps the scanner choice in the library's "Calder32" profile, under section "Scanner", key
 * "Device", and holds the Select Source list's selection. SourceChoice starts at the remembered
 * device's index, else at 0, else at -1 when the list is empty. select changes it only within
 * range, and only confirm writes the name that rememberedScanner reads back for Acquire.
 */
#include "scannerchoice.h"

#include "platform/profile.h"

namespace calder {
namespace {

const QString kSection = QStringLiteral("Scanner");
const QString kDevice = QStringLiteral("Device");

} // namespace

std::string rememberedScanner() {
    return platform::Profile(QStringLiteral("Calder32"))
        .readString(kSection, kDevice, {})
        .toStdString();
}

void rememberScanner(const std::string& name) {
    platform::Profile(QStringLiteral("Calder32"))
        .writeString(kSection, kDevice, QString::fromStdString(name));
}

SourceChoice::SourceChoice(std::vector<ScannerDevice> devices) : devices_(std::move(devices)) {
    const std::string remembered = rememberedScanner();
    // The loop has no break, so the last match wins when a name appears twice.
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].name == remembered)
            selected_ = int(i);
    if (selected_ < 0 && !devices_.empty())
        selected_ = 0;
}

void SourceChoice::select(int index) {
    if (index >= 0 && index < int(devices_.size()))
        selected_ = index;
}

bool SourceChoice::confirm() const {
    if (selected_ < 0)
        return false;
    rememberScanner(devices_[std::size_t(selected_)].name);
    return true;
}

} // namespace calder
