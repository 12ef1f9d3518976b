// Fills a browser's tree from a DICOMDIR: patient, study, series and image records chained by
// byte offsets. Structural faults are written to the log as lines; what was read before a
// fault stays in the tree.
#pragma once

#include "viewer/browsers/browsestate.h"
#include "viewer/browsers/referencedfile.h"
#include "viewer/browsers/scanprogress.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

class DCT_Node;

namespace tavion {

class DicomDirReader {
public:
    DicomDirReader(BrowseState& state, ScanProgress& progress);

    // Reads the DICOMDIR at `path`; shows "Error opening DICOMDIR dataset" and returns false
    // when it cannot be opened.
    bool read(const QString& path);

private:
    // The record whose item begins at `offset` (its first element at offset + 8), found through
    // an index of the sequence built once. A record already walked counts as missing, so a
    // chain of offsets that loops back on itself ends instead of running for ever.
    const DCT_Node* recordAt(std::uint64_t offset);
    void walkPatients(const DCT_Node* record);
    void walkStudies(const DCT_Node* record, CBrowsePatient& patient);
    void walkSeries(const DCT_Node* record, CBrowseStudy& study);
    void walkImages(const DCT_Node* record, CBrowseSeries& series);
    // The next record of a chain, or null after logging `missing` when `next` is not 0 and
    // finds nothing.
    const DCT_Node* nextRecord(const DCT_Node& record, const char* missing);
    // The first record one level down, or null after logging `missing` and the offset.
    const DCT_Node* lowerRecord(const DCT_Node& record, const char* missing);

    BrowseState& state_;
    ScanProgress& progress_;
    QString directory_;
    ReferencedFileResolver* resolver_ = nullptr;
    std::unordered_map<std::uint64_t, const DCT_Node*> byPosition_;
    std::unordered_set<const DCT_Node*> walked_;
};

} // namespace tavion
