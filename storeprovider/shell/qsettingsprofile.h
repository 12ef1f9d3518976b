// The provider's settings file, $XDG_CONFIG_HOME/Korva/Nimbre32.conf (INI), as a section/value
// profile for the service's settings record.
#pragma once

#include "providersettings.h"

#include <QSettings>

namespace nimbre {

class QSettingsProfile : public SettingsProfile {
public:
    QSettingsProfile();
    int readInt(const std::string& section, const std::string& value, int fallback) override;
    std::string readString(const std::string& section, const std::string& value,
                           const std::string& fallback) override;
    void writeInt(const std::string& section, const std::string& value, int number) override;
    void writeString(const std::string& section, const std::string& value,
                     const std::string& text) override;

private:
    QSettings settings_;
};

} // namespace nimbre
