// The recent-file list of the File menu: 5 paths, newest first, kept in section
// "Recent File List" as "File1" to "File5".
#pragma once

#include <QStringList>

namespace platform {
class Profile;
}

namespace tavion {

class RecentFileList {
public:
    explicit RecentFileList(int size) : size_(size) {}

    void load(const platform::Profile& profile);
    void save(platform::Profile& profile) const;

    // Puts `path` first; an entry of the same file moves rather than repeats.
    void add(const QString& path);
    void remove(int index);
    const QStringList& paths() const { return paths_; }

    // The menu text of entry `index`: "&1 " and the path, shortened in its middle.
    QString menuText(int index) const;

private:
    int size_;
    QStringList paths_;
};

} // namespace tavion
