#include "documenttexts.h"

#include <QFileInfo>

namespace tavion {

QString patientNameText(const QString& stored) {
    return stored.isEmpty() ? QStringLiteral("unknown patient") : stored;
}

QString modalityText(const QString& stored) {
    QString trimmed = stored;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    return trimmed.isEmpty() ? QStringLiteral("??") : trimmed;
}

QString proposedDumpFileName(const QString& imagePath) {
    // Only a dot in the file name starts an extension, not one in a directory name.
    const qsizetype slash = imagePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = imagePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? imagePath.left(dot) : imagePath;
    return stem + QStringLiteral(".dmp");
}

QString dumpSuccessQuestion(const QString& textPath) {
    return QStringLiteral("Dump Successful in %1\nDo you want to view it using NotePad ?")
        .arg(textPath);
}

} // namespace tavion
