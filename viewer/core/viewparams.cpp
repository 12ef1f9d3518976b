/*
 * Loads and saves a window width and level for an image file. Files that dcIsDicomFile accepts
 * keep a marker, the width and the level as three little-endian 32-bit integers at the very start
 * of the file. A DICOM file without the marker, and any other file, fall back to an INI-style
 * ".tvp" file, section ViewParam, key Windowing, value "width,level", whose name
 * viewParamsFileName derives. In both forms the pair 0, 0 counts as nothing stored.
 */
#include "viewer/core/viewparams.h"

#include "contracts/morvel32.h"
#include "platform/inifile.h"

#include <QFile>
#include <QtEndian>
#include <cstdio>

namespace tavion {

namespace {

constexpr const char* kSection = "ViewParam";
constexpr const char* kKey = "Windowing";

bool isDicomFile(const QString& path)
{
    // encodeName gives the path in the local 8-bit file-name encoding that the C-style check
    // expects.
    return dcIsDicomFile(QFile::encodeName(path).constData()) != 0;
}

} // namespace

QString viewParamsFileName(const QString& imagePath)
{
    // Only a dot in the file name starts an extension: a dot in a directory name must not send
    // the parameters of one file into another directory level.
    const qsizetype slash = imagePath.lastIndexOf('/');
    // For "/d.v2/image", the slash is at index 5 and the dot at 2, so the name is appended to.
    // Without any slash or dot, both indexes are −1 and ".tvp" is appended too.
    const qsizetype dot = imagePath.lastIndexOf('.');
    if (dot > slash)
        return imagePath.left(dot) + QStringLiteral(".tvp");
    return imagePath + QStringLiteral(".tvp");
}

ViewParams loadViewParams(const QString& path)
{
    ViewParams params;
    if (isDicomFile(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return params;
        qint32 stored[3] = {};
        if (file.read(reinterpret_cast<char*>(stored), sizeof stored) == sizeof stored &&
            qFromLittleEndian(stored[0]) == viewParamMarker) {
            params.width = qFromLittleEndian(stored[1]);
            params.level = qFromLittleEndian(stored[2]);
            params.found = params.width != 0 || params.level != 0;
            // Once the marker is present, the preamble decides, even for 0, 0, and any ".tvp" file
            // is not consulted.
            return params;
        }
    }

    char buffer[128] = {};
    const std::size_t read = platform::getPrivateProfileString(
        kSection, kKey, "0,0", buffer, sizeof buffer,
        QFile::encodeName(viewParamsFileName(path)).toStdString());
    if (read == 0)
        return params;
    int width = 0;
    int level = 0;
    // Both numbers are required: "400" alone matches once and leaves the pair at 0, 0. Text after
    // the second number is ignored.
    if (std::sscanf(buffer, "%d,%d", &width, &level) == 2) {
        params.width = width;
        params.level = level;
    }
    params.found = params.width != 0 || params.level != 0;
    return params;
}

bool saveViewParams(const QString& path, int width, int level)
{
    if (isDicomFile(path)) {
        // ReadWrite without truncation: only the first 12 preamble bytes change.
        QFile file(path);
        // ExistingOnly keeps a missing file from being created. Opening without Truncate lets the
        // write below overwrite just the first 12 bytes in place.
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return false;
        const qint32 stored[3] = {qToLittleEndian<qint32>(viewParamMarker),
                                  qToLittleEndian<qint32>(width),
                                  qToLittleEndian<qint32>(level)};
        if (file.write(reinterpret_cast<const char*>(stored), sizeof stored) != sizeof stored)
            return false;
        // flush reports a failed write-out to disk, which the write call alone may not show.
        return file.flush();
    }
    // For example, width 400 and level 1064 are stored as "400,1064".
    const QByteArray value = QByteArray::number(width) + ',' + QByteArray::number(level);
    return platform::writePrivateProfileString(
        kSection, kKey, value.toStdString(),
        QFile::encodeName(viewParamsFileName(path)).toStdString());
}

} // namespace tavion
