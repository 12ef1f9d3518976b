// The scanner Acquire uses: the one chosen with Select Source (remembered in this library's own
// settings, "Calder32", section "Scanner"), else the first one SANE finds.
#pragma once

#include "scanner.h"

#include <string>
#include <vector>

namespace calder {

std::string rememberedScanner();
void rememberScanner(const std::string& name);

// The Select Source list: SANE's devices with the remembered one (or the first) selected.
class SourceChoice {
public:
    explicit SourceChoice(std::vector<ScannerDevice> devices);
    const std::vector<ScannerDevice>& devices() const { return devices_; }
    int selected() const { return selected_; }
    void select(int index);
    // Remembers the selected device; false when there is none.
    bool confirm() const;

private:
    std::vector<ScannerDevice> devices_;
    int selected_ = -1;
};

} // namespace calder
