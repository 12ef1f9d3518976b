/*
 * Maps a backslash-separated file ID to a path under the root directory. fileIdComponents refuses
 * any component that is empty, ".", "..", or holds a slash or a NUL character. resolve first tries
 * the components joined as they are. When that path does not exist, it walks the path one
 * component at a time and takes a case-insensitive match wherever the exact name is missing. Each
 * directory is listed only once, and its listing is kept in listings_ for the resolver's lifetime.
 */
#include "viewer/browsers/referencedfile.h"

#include <QDir>
#include <QFileInfo>

namespace tavion {

QStringList fileIdComponents(const QString& fileId) {
    // A leading backslash gives an empty first component, so an absolute ID such as "\CT\X" splits
    // into "", "CT" and "X" and is refused.
    const QStringList components = fileId.split(u'\\');
    for (const QString& component : components) {
        if (component.isEmpty() || component == u"." || component == u".." ||
            component.contains(u'/') || component.contains(QChar(0))) {
            return {};
        }
    }
    return components;
}

ReferencedFileResolver::ReferencedFileResolver(const QString& dicomDirDirectory)
    : root_(dicomDirDirectory) {}

QString ReferencedFileResolver::resolve(const QString& fileId) {
    const QStringList components = fileIdComponents(fileId);
    if (components.isEmpty()) {
        return {};
    }
    const QString direct = root_ + u'/' + components.join(u'/');
    if (QFileInfo::exists(direct)) {
        return direct;
    }
    QString path = root_;
    for (const QString& component : components) {
        const QString exact = path + u'/' + component;
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        const QString match = matchIgnoringCase(path, component);
        if (match.isEmpty()) {
            // A component with no match at all gives back the joined, non-existent path rather
            // than empty, so only refused IDs come back empty.
            return direct;
        }
        path += u'/' + match;
    }
    return path;
}

QString ReferencedFileResolver::matchIgnoringCase(const QString& directory, const QString& name) {
    auto listing = listings_.find(directory);
    if (listing == listings_.end()) {
        QHash<QString, QString> names;
        const QStringList entries = QDir(directory).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // In name order, the first of names equal but for case wins.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            names.insert(it->toLower(), *it);
        }
        // A directory that cannot be listed is stored with an empty map, so it is not listed again
        // and all its lookups give empty.
        listing = listings_.insert(directory, names);
    }
    return listing->value(name.toLower());
}

} // namespace tavion
