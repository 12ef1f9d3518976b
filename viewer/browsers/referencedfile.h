// Turns a DICOMDIR's Referenced File ID into a path inside the DICOMDIR's directory. The value
// comes from the medium and is not trusted: it may not leave that directory. Media written on
// other systems often mount with other letter case, so a missing path is matched without case.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tavion {

class ReferencedFileResolver {
public:
    // `dicomDirDirectory`: the directory of the DICOMDIR, without trailing separator.
    explicit ReferencedFileResolver(const QString& dicomDirDirectory);

    // The file's path for a value whose components are separated by backslashes; empty when
    // the value is refused (absolute, empty, ".", ".." or separator-bearing components).
    QString resolve(const QString& fileId);

private:
    // The entry of `directory` whose name equals `name` without regard to case, or empty.
    QString matchIgnoringCase(const QString& directory, const QString& name);

    QString root_;
    // Per directory already listed: lower-case name -> name on disk.
    QHash<QString, QHash<QString, QString>> listings_;
};

// The components of a Referenced File ID, or nothing when one of them is refused.
QStringList fileIdComponents(const QString& fileId);

} // namespace tavion
