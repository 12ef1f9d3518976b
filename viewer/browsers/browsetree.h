// The four-level tree a browser builds from the files it finds: patients, their studies, the
// studies' series and the series' images, each list in order of discovery.
#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace tavion {

// A list of owned nodes in order of discovery, found by their key in constant time (a DVD of
// tens of thousands of images must not cost a search through every sibling per record).
template <typename Node> class BrowseList {
public:
    const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }
    std::size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    Node* find(const QString& key) const { return byKey_.value(key, nullptr); }
    // Appends `node` under `key`; the caller has checked that the key is new.
    Node* append(const QString& key, std::unique_ptr<Node> node) {
        Node* added = nodes_.emplace_back(std::move(node)).get();
        byKey_.insert(key, added);
        return added;
    }
    void clear() {
        byKey_.clear();
        nodes_.clear();
    }

private:
    std::vector<std::unique_ptr<Node>> nodes_;
    QHash<QString, Node*> byKey_;
};

struct CBrowseImage {
    QString path;     // directory, separator, file name
    QString fileName; // the file name alone
    QString imageUid; // key within the series
    int imageNumber = 0;
    unsigned short rows = 0;
    unsigned short columns = 0;
    int frames = 1;
    QString photometric;
};

struct CBrowseSeries {
    BrowseList<CBrowseImage> images;
    QString description;
    QString seriesUid; // key within the study
};

struct CBrowseStudy {
    BrowseList<CBrowseSeries> series;
    QString studyUid; // key within the patient
    QString date;
    QString modality;
    QString manufacturer;
};

struct CBrowsePatient {
    BrowseList<CBrowseStudy> studies;
    QString patientId; // key within the tree, compared exactly
    QString name;
};

using BrowseTree = BrowseList<CBrowsePatient>;

// The patient with `patientId`, appended with `name` when the tree has none.
CBrowsePatient& findOrAddPatient(BrowseTree& tree, const QString& patientId, const QString& name);
// The study with `study.studyUid`, appended as given when the patient has none; `added` tells.
CBrowseStudy& findOrAddStudy(CBrowsePatient& patient, CBrowseStudy study, bool* added = nullptr);
CBrowseSeries& findOrAddSeries(CBrowseStudy& study, CBrowseSeries series, bool* added = nullptr);
// Appends `image` unless the series holds one with its UID; true when it was added.
bool addImage(CBrowseSeries& series, CBrowseImage image);

// A Patient's Name as the browsers show it: upper case, "<Anonymous>" when present but empty,
// "?" when absent (`present` false).
QString shownPatientName(const QString& value, bool present);

} // namespace tavion
