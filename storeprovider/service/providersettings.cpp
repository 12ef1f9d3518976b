/*
 * Maps ProviderSettings to named values in the "Dicom Parameters" and "Debug" profile sections.
 * Loading reads each value with a fallback, turns integer flags into bools and clamps the numeric
 * bounds. Saving writes back the fields the options dialog edits. ArtimTimeout, NetworkTimeout and
 * MaxDataSetMB are read but never written, so they only ever come from a hand-edited file.
 */
#include "providersettings.h"

#include <algorithm>

namespace nimbre {

ProviderSettings loadProviderSettings(SettingsProfile& profile, const std::string& defaultLogFile) {
    const std::string dicom = kDicomParametersSection;
    const std::string debug = kDebugSection;
    ProviderSettings s;
    // These fallbacks repeat the struct's initializers; changing a default means changing both
    // places.
    s.PortNumber = profile.readInt(dicom, "PortNumber", 104);
    s.AETitle = profile.readString(dicom, "AETitle", "SCP");
    s.BufferLength = profile.readInt(dicom, "BufferLength", 8192);
    // An empty directory makes receivedFilePath write into the current directory.
    s.DestinationDirectory = profile.readString(dicom, "Destination Directory", "");
    // A hand-edited file may hold anything; the service needs at least one worker slot.
    s.MaxNbAss = std::clamp(profile.readInt(dicom, "MaxNbAss", 5), 1, 10);
    // Any nonzero number counts as on; saving writes it back as 1 or 0.
    s.Verbose = profile.readInt(dicom, "Verbose", 1) != 0;
    s.Debug = profile.readInt(debug, "Debug", 0) != 0;
    s.DimseDebug = profile.readInt(debug, "DimseDebug", 0) != 0;
    s.DulDebug = profile.readInt(debug, "DulDebug", 0) != 0;
    // Not clamped here; the service clamps it to 0..3 where it picks a data logger level.
    s.DebugLevel = profile.readInt(debug, "DebugLevel", 1);
    s.LogFile = profile.readString(debug, "LogFile", defaultLogFile);
    // Not on the options dialog: a site that needs other bounds sets them in the file.
    s.ArtimTimeout = std::clamp(profile.readInt(dicom, "ArtimTimeout", s.ArtimTimeout), 1, 3600);
    s.NetworkTimeout =
        std::clamp(profile.readInt(dicom, "NetworkTimeout", s.NetworkTimeout), 1, 3600);
    // At the upper bound of 1<<20 MB, switchesOf's 64-bit multiply gives 2^40 bytes without
    // overflow.
    s.MaxDataSetMB = std::clamp(profile.readInt(dicom, "MaxDataSetMB", s.MaxDataSetMB), 1, 1 << 20);
    return s;
}

void saveProviderSettings(SettingsProfile& profile, const ProviderSettings& s) {
    const std::string dicom = kDicomParametersSection;
    const std::string debug = kDebugSection;
    profile.writeInt(dicom, "PortNumber", s.PortNumber);
    profile.writeString(dicom, "AETitle", s.AETitle);
    profile.writeInt(dicom, "BufferLength", s.BufferLength);
    profile.writeString(dicom, "Destination Directory", s.DestinationDirectory);
    // Written as held; after a load it is already within 1..10.
    profile.writeInt(dicom, "MaxNbAss", s.MaxNbAss);
    profile.writeInt(dicom, "Verbose", s.Verbose ? 1 : 0);
    profile.writeInt(debug, "Debug", s.Debug ? 1 : 0);
    profile.writeInt(debug, "DimseDebug", s.DimseDebug ? 1 : 0);
    profile.writeInt(debug, "DulDebug", s.DulDebug ? 1 : 0);
    profile.writeInt(debug, "DebugLevel", s.DebugLevel);
    profile.writeString(debug, "LogFile", s.LogFile);
}

} // namespace nimbre
