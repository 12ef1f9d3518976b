// The viewer's settings: the one profile (Software\Korva\Tavion32, section "Settings" and the
// others) and the values read once at start-up into process-wide variables.
#pragma once

#include "platform/profile.h"

#include <QString>

namespace tavion {

inline constexpr const char* kProgramName = "Tavion32";
inline constexpr const char* kSettingsSection = "Settings";

// The viewer's profile; every read takes its default when the value is missing or damaged.
platform::Profile& profile();

// Where the Windows defaults point on this system: "C:\" is the user's home directory, "D:"
// (removable media) is /media.
QString defaultDiskDirectory();
QString defaultMediaDirectory();

// The values read once at start-up and changed by the Options dialog.
struct AppSettings {
    int zoomFactor = 150;  // percent, 110 to 250
    int magSize = 200;     // pixels, 75 to 200
    int magFactor = 200;   // percent, 110 to 300
    int jpegQuality = 75;  // 1 to 99
    bool debug = false;    // "BScuDebug"
    bool verbose = false;  // "BScuVerbose"
    QString browseDir;     // "BrowseDir"
    QString dicomDir;      // "DicomDir"

    // Reads every value from the profile, each with its default.
    void load(const platform::Profile& from);
    // Writes the six values the Options dialog changes.
    void saveOptions(platform::Profile& to) const;
};

// The process-wide values, shared by every window.
AppSettings& appSettings();

} // namespace tavion
