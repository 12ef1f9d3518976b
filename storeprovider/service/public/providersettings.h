// The store provider's settings record and its persistence through a section/value profile.
// The service reads the record; the host loads and saves it (INI file on Linux).
#pragma once

#include <string>

namespace nimbre {

struct ProviderSettings {
    int PortNumber = 104;
    std::string AETitle = "SCP";
    int BufferLength = 8192;
    std::string DestinationDirectory;
    int MaxNbAss = 5;
    bool Verbose = true;
    bool Debug = false;
    bool DimseDebug = false;
    bool DulDebug = false;
    int DebugLevel = 1;
    std::string LogFile;
    // Seconds a new connection may take to send its association request.
    int ArtimTimeout = 30;
    // Seconds an association may stay silent in the middle of a message or between messages.
    int NetworkTimeout = 30;
    // Megabytes of one received data set that may be held in memory.
    int MaxDataSetMB = 2048;
};

// Integer and text values by section and value name, each read with a default.
class SettingsProfile {
public:
    virtual ~SettingsProfile() = default;
    virtual int readInt(const std::string& section, const std::string& value, int fallback) = 0;
    virtual std::string readString(const std::string& section, const std::string& value,
                                   const std::string& fallback) = 0;
    virtual void writeInt(const std::string& section, const std::string& value, int number) = 0;
    virtual void writeString(const std::string& section, const std::string& value,
                             const std::string& text) = 0;
};

inline constexpr const char* kDicomParametersSection = "Dicom Parameters";
inline constexpr const char* kDebugSection = "Debug";

// Reads every value; `defaultLogFile` is the program directory's "nimbre-log.txt".
ProviderSettings loadProviderSettings(SettingsProfile& profile, const std::string& defaultLogFile);
// Writes every value in the fixed order the options dialog uses.
void saveProviderSettings(SettingsProfile& profile, const ProviderSettings& settings);

} // namespace nimbre
