// Scanners through SANE: the devices found now, and one page scanned at a device's own settings.
#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace calder {

struct ScannerDevice {
    std::string name;    // what SANE opens, e.g. "test:0"
    QString description; // vendor, model and kind, for people
};

// The devices SANE knows of now; empty when there are none or SANE cannot start.
std::vector<ScannerDevice> scannerDevices();

struct ScannedPage {
    QImage image; // 8-bit grey or 8-bit RGB; null when nothing was scanned
    QString problem;
};

ScannedPage scanPage(const std::string& deviceName);

} // namespace calder
