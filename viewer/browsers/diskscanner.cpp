#include "viewer/browsers/diskscanner.h"

#include "contracts/morvel32.h"
#include "viewer/browsers/orderedreadahead.h"
#include "viewer/browsers/recordtext.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavion {
namespace {

constexpr char kDicomDirClassUid[] = "1.2.840.10008.1.3.10";

struct DataSetCloser {
    void operator()(DCT_Node* root) const { dcCloseDataSet(root); }
};
using DataSet = std::unique_ptr<DCT_Node, DataSetCloser>;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirCloser>;

int integer(const DCT_Node& root, ElementIdType id, int absent) {
    const DCT_Node* node = root.FindNode(id);
    return node ? node->GetDSIntValue() : absent;
}

unsigned short unsignedShort(const DCT_Node& root, ElementIdType id) {
    const DCT_Node* node = root.FindNode(id);
    return node ? node->GetUSValue() : 0;
}

bool isDicomDir(const DCT_Node& root) {
    const DCT_Node* node = root.FindNode(dcMediaStorageSOPClassUID);
    char value[sizeof kDicomDirClassUid + 1] = {};
    return node && node->GetValue(value, sizeof value) > 0 &&
           std::strcmp(value, kDicomDirClassUid) == 0;
}

enum class EntryKind { File, Directory, Other };

// Symbolic links count as what they point to, but a linked directory is never entered, so a
// link back up the tree cannot make the scan run for ever. Only regular files are checked: a
// FIFO would hold the scan until something writes to it.
EntryKind kindOf(const QByteArray& dirPath, const dirent& entry, bool* realDirectory) {
    *realDirectory = entry.d_type == DT_DIR;
    if (entry.d_type == DT_DIR) {
        return EntryKind::Directory;
    }
    if (entry.d_type == DT_REG) {
        return EntryKind::File;
    }
    struct stat info {};
    const QByteArray full = dirPath + entry.d_name;
    if (::stat(full.constData(), &info) != 0) {
        return EntryKind::Other;
    }
    if (S_ISDIR(info.st_mode)) {
        if (entry.d_type == DT_UNKNOWN) {
            struct stat own {};
            *realDirectory = ::lstat(full.constData(), &own) == 0 && S_ISDIR(own.st_mode);
        }
        return EntryKind::Directory;
    }
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// The Part 10 test of dcIsDicomFile (a 128-byte preamble, then "DICM") or one of the headerless
// signatures, from one read of the file's first bytes.
bool looksLikeDicom(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unsigned char head[132];
    std::size_t length = 0;
    while (length < sizeof head) {
        const ssize_t got = ::read(fd, head + length, sizeof head - length);
        if (got <= 0) {
            break;
        }
        length += std::size_t(got);
    }
    ::close(fd);
    return (length == sizeof head && std::memcmp(head + 128, "DICM", 4) == 0) ||
           isHeaderlessDicomStart(head, length);
}

// One entry of a directory that the scan takes (a file to check, a sub-directory to enter).
struct ListedEntry {
    QString name;
    // The scan looks at stopRequested after every directory entry but the first, taken or
    // not: whether it does so between the entry taken before this one and this one.
    bool stopCheckFirst = false;
};

enum class Taken { Files, Subdirectories };

// The regular files of `dir`, or the sub-directories to enter (not hidden, not reached through
// a link), in the order the directory lists them.
std::vector<ListedEntry> listEntries(const QString& dir, Taken taken) {
    std::vector<ListedEntry> listed;
    const QByteArray dirPath = (dir + u'/').toLocal8Bit();
    Directory handle(::opendir(dirPath.constData()));
    if (!handle) {
        return listed;
    }
    bool first = true;
    bool stopCheck = false;
    while (const dirent* entry = ::readdir(handle.get())) {
        bool realDirectory = false;
        const EntryKind kind = kindOf(dirPath, *entry, &realDirectory);
        if (taken == Taken::Files
                ? kind == EntryKind::File
                : kind == EntryKind::Directory && realDirectory && entry->d_name[0] != '.') {
            listed.push_back({QString::fromLocal8Bit(entry->d_name), stopCheck});
            stopCheck = false;
        }
        stopCheck = stopCheck || !first;
        first = false;
    }
    return listed;
}

// The scanning thread reads files too, beside a worker on each other core. A directory of a few
// files is read in turn: starting a thread costs about as much as reading a file. DCMTK locks
// its shared settings for every element it parses, so more than four readers mostly wait for
// each other.
unsigned readAheadWorkers(std::size_t files) {
    constexpr std::size_t kFewFiles = 8;
    const unsigned cores = std::thread::hardware_concurrency();
    return files < kFewFiles || cores < 2 ? 0 : std::min(cores - 1, 3u);
}

} // namespace

bool isHeaderlessDicomStart(const unsigned char* head, std::size_t length) {
    static constexpr unsigned char groupLength[8] = {0x08, 0, 0, 0, 0x04, 0, 0, 0};
    static constexpr unsigned char imageType[4] = {0x08, 0, 0x08, 0};
    return length >= 8 &&
           (std::memcmp(head, groupLength, 8) == 0 || std::memcmp(head, imageType, 4) == 0);
}

DiskScanner::DiskScanner(BrowseState& state, bool partTenOnly, ScanProgress& progress)
    : state_(state), partTenOnly_(partTenOnly), progress_(progress) {}

void DiskScanner::scanDirectory(const QString& dir, bool recurse) {
    {
        const std::vector<ListedEntry> files = listEntries(dir, Taken::Files);
        OrderedReadAhead<std::optional<ScannedFile>> ahead(
            files.size(),
            [&](std::size_t i) { return readImageFile(dir, files[i].name, partTenOnly_); },
            readAheadWorkers(files.size()));
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i].stopCheckFirst && state_.stopRequested) {
                break;
            }
            progress_.checking(dir + u'/' + files[i].name);
            add(ahead.take(i));
        }
    }
    if (recurse) {
        scanSubdirectories(dir);
    }
}

void DiskScanner::scanSubdirectories(const QString& dir) {
    for (const ListedEntry& subdirectory : listEntries(dir, Taken::Subdirectories)) {
        if (subdirectory.stopCheckFirst && state_.stopRequested) {
            break;
        }
        scanDirectory(dir + u'/' + subdirectory.name, true);
    }
}

bool DiskScanner::checkFile(const QString& dir, const QString& name) {
    progress_.checking(dir + u'/' + name);
    return add(readImageFile(dir, name, partTenOnly_));
}

bool DiskScanner::add(std::optional<ScannedFile> file) {
    if (!file) {
        return false;
    }
    CBrowsePatient& patient = findOrAddPatient(state_.tree, file->patientId, file->patientName);
    CBrowseStudy& study = findOrAddStudy(patient, std::move(file->study));
    CBrowseSeries& series = findOrAddSeries(study, std::move(file->series));
    if (!addImage(series, std::move(file->image))) {
        return false;
    }
    state_.imagesFound += 1;
    progress_.imageAdded(state_.imagesFound);
    return true;
}

std::optional<ScannedFile> readImageFile(const QString& dir, const QString& name,
                                         bool partTenOnly) {
    const QString path = dir + u'/' + name;
    const QByteArray localPath = path.toLocal8Bit();
    // Part 10 files only: the open tests the preamble itself, so each file is opened once.
    // Otherwise the headerless signatures are tested first.
    if (!partTenOnly && !looksLikeDicom(localPath)) {
        return std::nullopt;
    }
    // The attributes in front of the pixel data only: nothing of a large multi-frame file's
    // pixel data is read, nor anything that follows it.
    const DataSet root(dcOpenDataSetFile(
        localPath.constData(), partTenOnly ? dcOpenHeader | dcOpenPartTen : dcOpenHeader));
    if (!root) {
        return std::nullopt;
    }
    if (isDicomDir(*root)) {
        return std::nullopt;
    }

    ScannedFile file;
    bool namePresent = false;
    const QString name0010 = recordText(*root, dcPatientName, {}, &namePresent);
    file.patientId = recordText(*root, dcPatientID, {});
    file.patientName = shownPatientName(name0010, namePresent);

    file.study.date = recordText(*root, dcStudyDate, {});
    file.study.modality = recordText(*root, dcModality, {});
    file.study.manufacturer = recordText(*root, dcManufacturer, {});
    file.study.studyUid = recordText(*root, dcStudyInstanceUID, QStringLiteral("no study UID"));

    file.series.description = recordText(*root, dcSeriesDescription, {});
    file.series.seriesUid = recordText(*root, dcSeriesInstanceUID, QStringLiteral("no series UID"));

    CBrowseImage& image = file.image;
    image.imageNumber = integer(*root, dcInstanceNumber, 0);
    image.rows = unsignedShort(*root, dcRows);
    image.columns = unsignedShort(*root, dcColumns);
    image.frames = integer(*root, dcNumberOfFrames, 1);
    image.photometric =
        recordText(*root, dcPhotometricInterpretation, QStringLiteral("no Photo. info"));
    image.imageUid = recordText(*root, dcSOPInstanceUID, QStringLiteral("no image UID"));
    image.fileName = name;
    image.path = path;
    return file;
}

} // namespace tavion
