// The provider's settings file ($XDG_CONFIG_HOME/Korva/Nimbre32.conf) as the section/value
// profile the service's settings record is loaded from and saved to.
#pragma once

#include "platform/profile.h"
#include "providersettings.h"

namespace nimbre {

class PlatformProfile : public SettingsProfile {
public:
    PlatformProfile() : profile_("Nimbre32") {}
    int readInt(const std::string& section, const std::string& value, int fallback) override;
    std::string readString(const std::string& section, const std::string& value,
                           const std::string& fallback) override;
    void writeInt(const std::string& section, const std::string& value, int number) override;
    void writeString(const std::string& section, const std::string& value,
                     const std::string& text) override;

private:
    platform::Profile profile_;
};

// The stored settings as they are on disk now (a fresh read, so other processes' writes count).
ProviderSettings readStoredSettings();
// The default session log: "nimbre-log.txt" in the program directory.
std::string defaultLogFile();

} // namespace nimbre
