// Per-user program settings, the registry key Software\Korva\<Program> of the Windows design:
// an INI file $XDG_CONFIG_HOME/Korva/<Program>.conf with one group per section.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace platform {

class Profile {
public:
    // Settings of `program` (e.g. "Tavion32"); the file is found from XDG_CONFIG_HOME now.
    explicit Profile(const QString& program);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    QString filePath() const;

    // Section and value names are kept as given (spaces and slashes included). A missing,
    // unreadable or malformed value answers the default.
    int readInt(const QString& section, const QString& value, int defaultValue) const;
    QString readString(const QString& section, const QString& value,
                       const QString& defaultValue) const;
    // Stores the value and writes the file at once; false when the file cannot be written.
    bool writeInt(const QString& section, const QString& value, int data);
    bool writeString(const QString& section, const QString& value, const QString& data);

private:
    QString path_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
