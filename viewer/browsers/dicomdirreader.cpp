/*
 * Walks a DICOMDIR's directory records into the browse tree. read opens the data set and indexes
 * each item of the record sequence by its file position. It then follows the root's first-record
 * offset into walkPatients, which descends through studies, series and images. Each level loops
 * along its next-record offsets and enters the level below through the lower-level offset.
 * resolver_ is set only while read walks.
 */
#include "viewer/browsers/dicomdirreader.h"

#include "contracts/morvel32.h"
#include "viewer/browsers/browsermessage.h"
#include "viewer/browsers/recordtext.h"

#include <cstdio>
#include <memory>

namespace tavion {
namespace {

// Deleter that closes the opened data set when read returns, on every path.
struct DataSetCloser {
    void operator()(DCT_Node* root) const { dcCloseDataSet(root); }
};

// Writes one log line to standard output and flushes it at once.
void logLine(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A missing offset reads as 0: the end of a chain, or no lower level.
unsigned offsetOf(const DCT_Node& record, unsigned short element) {
    const DCT_Node* node = record.FindNode(0x0004, element);
    return node ? node->GetULValue() : 0;
}

constexpr unsigned short kRootFirstRecord = 0x1200;
constexpr unsigned short kNextRecord = 0x1400;
constexpr unsigned short kLowerLevel = 0x1420;
constexpr const char* kNoFileId = "no referencedFileID";

} // namespace

DicomDirReader::DicomDirReader(BrowseState& state, ScanProgress& progress)
    : state_(state), progress_(progress) {}

bool DicomDirReader::read(const QString& path) {
    const std::unique_ptr<DCT_Node, DataSetCloser> root(
        dcOpenDataSetFile(path.toLocal8Bit().constData(), dcOpenEverything));
    if (!root) {
        showBrowserMessage(QStringLiteral("Error opening DICOMDIR dataset"));
        return false;
    }
    const DCT_Node* sequence = root->FindNode(dcDirectoryRecordSequence);
    if (!sequence) {
        logLine("DICOMDIR parsing error: DirectoryRecordSequence not found");
        // A data set without the sequence is not an open failure: read logs a line and returns
        // true, having added nothing.
        return true;
    }
    byPosition_.clear();
    walked_.clear();
    for (const DCT_Node* item = sequence->SeqGetHead(); item; item = item->nextSibling) {
        if (item->filePosition != 0) {
            byPosition_.emplace(item->filePosition, item); // the first of equal positions wins
        }
    }
    // The root's first-record offset is 0 when absent and is looked up like any other offset; a
    // missing record ends the read with a log line.
    const DCT_Node* first = recordAt(offsetOf(*root, kRootFirstRecord));
    if (!first) {
        logLine("DICOMDIR parsing error: First patient not found");
        return true;
    }
    // With no '/', lastIndexOf gives -1, and left(-1) returns the whole path.
    directory_ = path.left(path.lastIndexOf(u'/'));
    ReferencedFileResolver resolver(directory_);
    // resolver_ points at this local only during the walk, and it is reset before the local goes
    // out of scope.
    resolver_ = &resolver;
    walkPatients(first);
    resolver_ = nullptr;
    return true;
}

const DCT_Node* DicomDirReader::recordAt(std::uint64_t offset) {
    // Index keys are item positions, which lie 8 past record offsets: offset 512 finds the item
    // indexed at 520.
    const auto found = byPosition_.find(offset + 8);
    // insert fails for a record that was already walked, so that record reads as missing and its
    // chain ends.
    if (found == byPosition_.end() || !walked_.insert(found->second).second) {
        return nullptr;
    }
    return found->second;
}

const DCT_Node* DicomDirReader::nextRecord(const DCT_Node& record, const char* missing) {
    const unsigned next = offsetOf(record, kNextRecord);
    if (next == 0) {
        return nullptr;
    }
    const DCT_Node* found = recordAt(next);
    if (!found) {
        logLine(missing);
    }
    return found;
}

const DCT_Node* DicomDirReader::lowerRecord(const DCT_Node& record, const char* missing) {
    const unsigned lower = offsetOf(record, kLowerLevel);
    // Unlike nextRecord, an offset of 0 is looked up too (at position 8), and when nothing is
    // found there it is logged with offset 0.
    const DCT_Node* found = recordAt(lower);
    if (!found) {
        logLine(QByteArray(missing) + QByteArray::number(lower));
    }
    return found;
}

void DicomDirReader::walkPatients(const DCT_Node* record) {
    for (; record; record = nextRecord(*record, "DICOMDIR parsing error: next patient not found")) {
        bool namePresent = false;
        const QString name = recordText(*record, dcPatientName, {}, &namePresent);
        CBrowsePatient& patient = findOrAddPatient(
            state_.tree, recordText(*record, dcPatientID, {}), shownPatientName(name, namePresent));
        if (const DCT_Node* lower =
                lowerRecord(*record, "DICOMDIR parsing error: Study item not found ")) {
            walkStudies(lower, patient);
        } else {
            // A patient without a reachable study record ends the whole patient walk, not just
            // this patient.
            return;
        }
    }
}

void DicomDirReader::walkStudies(const DCT_Node* record, CBrowsePatient& patient) {
    for (; record; record = nextRecord(*record, "DICOMDIR parsing error: next study not found")) {
        CBrowseStudy study;
        study.date = recordText(*record, dcStudyDate, {});
        study.manufacturer = recordText(*record, dcManufacturer, {});
        // Records without a study UID all share the key "no study UID", so they merge into one
        // study.
        study.studyUid = recordText(*record, dcStudyInstanceUID, QStringLiteral("no study UID"));
        // An existing study keeps its first date and manufacturer, and this record's values are
        // dropped.
        CBrowseStudy& found = findOrAddStudy(patient, std::move(study));
        if (const DCT_Node* lower =
                lowerRecord(*record, "DICOMDIR parsing error: Series item not found ")) {
            walkSeries(lower, found);
        } else {
            return;
        }
    }
}

void DicomDirReader::walkSeries(const DCT_Node* record, CBrowseStudy& study) {
    for (; record; record = nextRecord(*record, "DICOMDIR parsing error: next series not found")) {
        CBrowseSeries series;
        series.description = recordText(*record, dcSeriesDescription, {});
        series.seriesUid =
            recordText(*record, dcSeriesInstanceUID, QStringLiteral("no series UID"));
        bool added = false;
        CBrowseSeries& found = findOrAddSeries(study, std::move(series), &added);
        // Each newly added series overwrites the study's modality, so the modality of the last new
        // series wins.
        if (added) {
            study.modality = recordText(*record, dcModality, {});
        }
        if (const DCT_Node* lower =
                lowerRecord(*record, "DICOMDIR parsing error: Image item not found ")) {
            walkImages(lower, found);
        } else {
            return;
        }
    }
}

void DicomDirReader::walkImages(const DCT_Node* record, CBrowseSeries& series) {
    for (; record; record = nextRecord(*record, "DICOMDIR parsing error: next image not found")) {
        CBrowseImage image;
        image.imageNumber = [&] {
            const DCT_Node* node = record->FindNode(dcInstanceNumber);
            return node ? node->GetDSIntValue() : 0;
        }();
        image.imageUid =
            recordText(*record, dcReferencedSOPInstanceUIDInFile, QStringLiteral("no image UID"));
        bool fileIdPresent = false;
        const QString fileId = recordText(*record, dcReferencedFileID, {}, &fileIdPresent);
        // An absent file ID, or one the resolver returns empty for, becomes a path ending in "no
        // referencedFileID" under the DICOMDIR's directory.
        const QString resolved = fileIdPresent ? resolver_->resolve(fileId) : QString();
        image.path = resolved.isEmpty() ? directory_ + u'/' + QLatin1String(kNoFileId) : resolved;
        image.fileName = image.path.mid(image.path.lastIndexOf(u'/') + 1);
        // Only images that were actually added are counted, so a duplicate UID within a series
        // neither raises imagesFound nor reports progress.
        if (addImage(series, std::move(image))) {
            state_.imagesFound += 1;
            progress_.imageAdded(state_.imagesFound);
        }
    }
}

} // namespace tavion
