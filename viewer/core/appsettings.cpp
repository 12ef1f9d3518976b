/*
 * Keeps the process-wide profile and settings as function-local statics, created on first use. It
 * maps each setting to its key in the shared section, with the same defaults the struct declares.
 */
#include "viewer/core/appsettings.h"

#include <QDir>

namespace tavion {

platform::Profile& profile()
{
    // Created on the first call under the program name; every caller shares this one object.
    static platform::Profile theProfile(QString::fromLatin1(kProgramName));
    return theProfile;
}

QString defaultDiskDirectory()
{
    return QDir::homePath();
}

QString defaultMediaDirectory()
{
    return QStringLiteral("/media");
}

void AppSettings::load(const platform::Profile& from)
{
    const QString section = QString::fromLatin1(kSettingsSection);
    browseDir = from.readString(section, "BrowseDir", defaultDiskDirectory());
    dicomDir = from.readString(section, "DicomDir", defaultMediaDirectory());
    zoomFactor = from.readInt(section, "ZoomFactor", 150);
    magFactor = from.readInt(section, "MagFactor", 200);
    magSize = from.readInt(section, "MagSize", 200);
    jpegQuality = from.readInt(section, "JpegQuality", 75);
    // Any nonzero stored value counts as on.
    debug = from.readInt(section, "BScuDebug", 0) != 0;
    verbose = from.readInt(section, "BScuVerbose", 0) != 0;
}

// BrowseDir and DicomDir are read by load but never written back here.
void AppSettings::saveOptions(platform::Profile& to) const
{
    const QString section = QString::fromLatin1(kSettingsSection);
    to.writeInt(section, "ZoomFactor", zoomFactor);
    to.writeInt(section, "MagFactor", magFactor);
    to.writeInt(section, "MagSize", magSize);
    to.writeInt(section, "JpegQuality", jpegQuality);
    to.writeInt(section, "BScuDebug", debug ? 1 : 0);
    to.writeInt(section, "BScuVerbose", verbose ? 1 : 0);
}

AppSettings& appSettings()
{
    static AppSettings settings;
    return settings;
}

} // namespace tavion
