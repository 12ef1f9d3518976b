/*
 * Adapts QSettings to the section/value profile: each pair becomes the key "section/value" in a
 * user-scope INI file. Every read syncs first and every write syncs at once, so separate processes
 * sharing the file see each other's changes.
 */
#include "qsettingsprofile.h"

namespace nimbre {
namespace {

QString key(const std::string& section, const std::string& value) {
    return QString::fromStdString(section + "/" + value);
}

} // namespace

QSettingsProfile::QSettingsProfile()
    : settings_(QSettings::IniFormat, QSettings::UserScope, "Korva", "Nimbre32") {}

int QSettingsProfile::readInt(const std::string& section, const std::string& value, int fallback) {
    settings_.sync(); // another process ("/O", an editor) may have changed the file
    bool ok = false;
    // A stored value that is not a number, e.g. "abc", makes toInt fail, so the fallback comes
    // back instead of 0.
    const int number = settings_.value(key(section, value), fallback).toInt(&ok);
    return ok ? number : fallback;
}

std::string QSettingsProfile::readString(const std::string& section, const std::string& value,
                                         const std::string& fallback) {
    settings_.sync();
    return settings_.value(key(section, value), QString::fromStdString(fallback))
        .toString()
        .toStdString();
}

void QSettingsProfile::writeInt(const std::string& section, const std::string& value, int number) {
    settings_.setValue(key(section, value), number);
    settings_.sync();
}

void QSettingsProfile::writeString(const std::string& section, const std::string& value,
                                   const std::string& text) {
    settings_.setValue(key(section, value), QString::fromStdString(text));
    settings_.sync();
}

} // namespace nimbre
