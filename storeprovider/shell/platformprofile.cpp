/*
 * Adapts the platform profile named "Nimbre32" to the settings-profile interface, converting each
 * section, value name and text between std::string and QString. It also offers a fresh read of the
 * stored settings, with the default log file passed along.
 */
#include "platformprofile.h"

#include "platform/programdir.h"

namespace nimbre {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

int PlatformProfile::readInt(const std::string& section, const std::string& value, int fallback) {
    return profile_.readInt(q(section), q(value), fallback);
}

std::string PlatformProfile::readString(const std::string& section, const std::string& value,
                                        const std::string& fallback) {
    return profile_.readString(q(section), q(value), q(fallback)).toStdString();
}

void PlatformProfile::writeInt(const std::string& section, const std::string& value, int number) {
    profile_.writeInt(q(section), q(value), number);
}

void PlatformProfile::writeString(const std::string& section, const std::string& value,
                                  const std::string& text) {
    profile_.writeString(q(section), q(value), q(text));
}

// Each call builds a new profile and loads from it, so it sees what is stored at the moment of the
// call.
ProviderSettings readStoredSettings() {
    PlatformProfile profile;
    return loadProviderSettings(profile, defaultLogFile());
}

std::string defaultLogFile() {
    // Example: a program directory of /opt/nimbre gives /opt/nimbre/nimbre-log.txt.
    return platform::programDirectory() + "/nimbre-log.txt";
}

} // namespace nimbre
