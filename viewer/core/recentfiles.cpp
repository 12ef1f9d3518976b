/*
 * Keeps the File menu's recent paths in memory and in the profile, adding by absolute path,
 * capping the list at its size and producing shortened, ampersand-safe menu labels.
 */
#include "viewer/core/recentfiles.h"

#include "platform/profile.h"

#include <QFileInfo>

namespace tavion {

namespace {
const QString kSection = QStringLiteral("Recent File List");
constexpr int kShownLength = 60;
} // namespace

void RecentFileList::load(const platform::Profile& profile) {
    paths_.clear();
    // Keys File1 to File<size> are read in order; empty and duplicate entries are skipped, so the
    // list may come out shorter.
    for (int i = 1; i <= size_; ++i) {
        const QString path = profile.readString(kSection, QStringLiteral("File%1").arg(i), {});
        if (!path.isEmpty() && !paths_.contains(path))
            paths_.append(path);
    }
}

void RecentFileList::save(platform::Profile& profile) const {
    for (int i = 0; i < size_; ++i)
        profile.writeString(kSection, QStringLiteral("File%1").arg(i + 1), paths_.value(i));
}

void RecentFileList::add(const QString& path) {
    // Entries are compared and stored as absolute paths.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    paths_.removeAll(absolute);
    paths_.prepend(absolute);
    while (paths_.size() > size_)
        paths_.removeLast();
}

void RecentFileList::remove(int index) {
    if (index >= 0 && index < paths_.size())
        paths_.removeAt(index);
}

QString RecentFileList::menuText(int index) const {
    QString path = paths_.value(index);
    if (path.size() > kShownLength) {
        // Keep the file name whole and as much of the start of the path as fits.
        const QString name = QFileInfo(path).fileName();
        // Example: a 20-character file name leaves 60 - 20 - 5 = 35 characters of the path's
        // start, giving 35 + 5 + 20 = 60; the start keeps at least 3 characters.
        const int head = qMax(3, kShownLength - int(name.size()) - 5);
        path = path.left(head) + QStringLiteral("/.../") + name;
    }
    // Doubling '&' keeps it literal in the menu; the single '&' before the number marks the
    // entry's mnemonic.
    path.replace('&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}

} // namespace tavion
