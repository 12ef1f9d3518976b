// Reading a directory into the browse tree: which files are taken, the keys and defaults of
// every level, the first file's values, duplicates, recursion order and Abort.
#include "viewer/browsers/diskscanner.h"

#include "browsefixtures.h"
#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace tavion {
namespace {

namespace fs = std::filesystem;
using test::Attributes;
using test::FileForm;
using test::imageAttributes;
using test::writeDicomFile;

// Records every path passed to checking in call order, then runs the optional hook, so a test can
// react once a given number of files has been checked; image-added reports are ignored.
struct RecordingProgress : ScanProgress {
    std::vector<QString> checked;
    // Called after the path is appended, so checked.size() inside the hook already counts the file
    // being checked.
    std::function<void()> onChecking;
    void checking(const QString& path) override {
        checked.push_back(path);
        if (onChecking) {
            onChecking();
        }
    }
    void imageAdded(int) override {}
};

class DiskScan : public ::testing::Test {
protected:
    // The scan root as a QString; expected paths in assertions are built by appending "/name" to
    // it.
    QString dir() const { return QString::fromStdString(dir_.path().string()); }
    // Parent directories are created first so that names such as "sub/deeper/deepest" can be
    // written into nested folders.
    void write(const std::string& name, const Attributes& attributes,
               FileForm form = FileForm::Part10) {
        fs::create_directories((dir_ / name).parent_path());
        writeDicomFile(dir_ / name, attributes, form);
    }
    // Each call builds a fresh DiskScanner over the fixture's state_ and progress_, so successive
    // checks accumulate into one tree and one imagesFound count; partTenOnly defaults to requiring
    // a Part 10 file.
    bool check(const std::string& name, bool partTenOnly = true) {
        return DiskScanner(state_, partTenOnly, progress_)
            .checkFile(dir(), QString::fromStdString(name));
    }
    // Patients are indexed in tree order; at() throws when the tree has fewer nodes, so a missing
    // patient fails the test instead of reading out of range.
    const CBrowsePatient& patient(int i = 0) const { return *state_.tree.nodes().at(i); }
    // The first image of the first series of the first study of the first patient.
    const CBrowseImage& firstImage() const {
        return *patient().studies.nodes().at(0)->series.nodes().at(0)->images.nodes().at(0);
    }

    korva::test::TempDir dir_{"browse-scan"};
    // Filled by check(); tests that scan a whole directory pass their own BrowseState so this one
    // stays empty.
    BrowseState state_;
    RecordingProgress progress_;
};

TEST_F(DiskScan, ReadsEveryKeyAndValueOfAFile) {
    write("full.dcm",
          imageAttributes(
              "ID1", "1.2.3", "1.2.3.4", "1.2.3.4.5",
              {{DCM_InstanceNumber, "42"}, {DCM_Modality, "CT"}, {DCM_PatientName, "Smith^John"}}));
    ASSERT_TRUE(check("full.dcm"));
    ASSERT_EQ(state_.tree.size(), 1u);
    EXPECT_EQ(patient().patientId, QLatin1String("ID1"));
    // The stored name is upper-cased: "Smith^John" is read back as "SMITH^JOHN".
    EXPECT_EQ(patient().name, QLatin1String("SMITH^JOHN"));
    const CBrowseStudy& study = *patient().studies.nodes().at(0);
    EXPECT_EQ(study.studyUid, QLatin1String("1.2.3"));
    // The date, manufacturer and description are not passed to imageAttributes here, so these are
    // the values that the helper's file carries.
    EXPECT_EQ(study.date, QLatin1String("19980314"));
    EXPECT_EQ(study.modality, QLatin1String("CT"));
    EXPECT_EQ(study.manufacturer, QLatin1String("Korva"));
    const CBrowseSeries& series = *study.series.nodes().at(0);
    EXPECT_EQ(series.seriesUid, QLatin1String("1.2.3.4"));
    EXPECT_EQ(series.description, QLatin1String("Series 1.2.3.4"));
    const CBrowseImage& image = firstImage();
    EXPECT_EQ(image.imageUid, QLatin1String("1.2.3.4.5"));
    EXPECT_EQ(image.imageNumber, 42);
    EXPECT_EQ(image.rows, 4);
    EXPECT_EQ(image.columns, 4);
    EXPECT_EQ(image.frames, 1);
    EXPECT_EQ(image.photometric, QLatin1String("MONOCHROME2"));
    EXPECT_EQ(image.fileName, QLatin1String("full.dcm"));
    // fileName keeps only the entry name, while path joins the scanned directory and the name with
    // a slash.
    EXPECT_EQ(image.path, dir() + QLatin1String("/full.dcm"));
    EXPECT_EQ(state_.imagesFound, 1);
    EXPECT_EQ(progress_.checked.front(), image.path);
}

TEST_F(DiskScan, AbsentAttributesTakeTheirDefaults) {
    // Written directly with nothing but a SOP Class UID, so every other attribute the scanner
    // reads is absent from the file.
    writeDicomFile(dir_ / "bare.dcm", {{DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7"}},
                   FileForm::Part10, false);
    ASSERT_TRUE(check("bare.dcm"));
    // An absent Patient ID gives an empty string, yet an absent name gives "?", not an empty one.
    EXPECT_EQ(patient().patientId, QString());
    EXPECT_EQ(patient().name, QLatin1String("?"));
    const CBrowseStudy& study = *patient().studies.nodes().at(0);
    // Missing UIDs at every level are replaced by placeholder strings rather than left empty.
    EXPECT_EQ(study.studyUid, QLatin1String("no study UID"));
    EXPECT_EQ(study.date, QString());
    EXPECT_EQ(study.modality, QString());
    EXPECT_EQ(study.manufacturer, QString());
    const CBrowseSeries& series = *study.series.nodes().at(0);
    EXPECT_EQ(series.seriesUid, QLatin1String("no series UID"));
    EXPECT_EQ(series.description, QString());
    const CBrowseImage& image = firstImage();
    EXPECT_EQ(image.imageUid, QLatin1String("no image UID"));
    EXPECT_EQ(image.imageNumber, 0);
    EXPECT_EQ(image.rows, 0);
    EXPECT_EQ(image.columns, 0);
    // Frames default to 1 while rows and columns default to 0.
    EXPECT_EQ(image.frames, 1);
    EXPECT_EQ(image.photometric, QLatin1String("no Photo. info"));
}

TEST_F(DiskScan, PatientNamesAreUpperCaseAnonymousWhenEmptyAndQuestionMarkWhenAbsent) {
    write("a", imageAttributes("A", "1", "1.1", "1.1.1", {{DCM_PatientName, "Smith^John"}}));
    write("b", imageAttributes("B", "2", "2.1", "2.1.1", {{DCM_PatientName, ""}}));
    // The last list names attributes left out of the file: "c" has no Patient Name element at all,
    // unlike "b" whose name is present but empty.
    write("c", imageAttributes("C", "3", "3.1", "3.1.1", {}, {DCM_PatientName}));
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(check(name)) << name;
    }
    // Three different Patient IDs give three patients, in the order the files were checked.
    EXPECT_EQ(patient(0).name, QLatin1String("SMITH^JOHN"));
    EXPECT_EQ(patient(1).name, QLatin1String("<Anonymous>"));
    EXPECT_EQ(patient(2).name, QLatin1String("?"));
}

TEST_F(DiskScan, TheFirstFileGivesEachNodeItsValues) {
    // Two files without Patient ID: one patient, named after the first.
    write("first",
          imageAttributes("", "1", "1.1", "1.1.1", {{DCM_PatientName, "First"}}, {DCM_PatientID}));
    // Same study and series UIDs as "first" but other name, date and description; only its image
    // is added, and the existing nodes keep the first file's values.
    write("second", imageAttributes("", "1", "1.1", "1.1.2",
                                    {{DCM_PatientName, "Second"},
                                     {DCM_StudyDate, "20000101"},
                                     {DCM_SeriesDescription, "Other"}},
                                    {DCM_PatientID}));
    // Same study, new series UID 1.2, so the study gains a second series without a new study.
    write("third", imageAttributes("", "1", "1.2", "1.2.1", {}, {DCM_PatientID}));
    for (const char* name : {"first", "second", "third"}) {
        ASSERT_TRUE(check(name)) << name;
    }
    ASSERT_EQ(state_.tree.size(), 1u);
    EXPECT_EQ(patient().name, QLatin1String("FIRST"));
    ASSERT_EQ(patient().studies.size(), 1u);
    const CBrowseStudy& study = *patient().studies.nodes().at(0);
    // The second file's 20000101 is ignored because the study node already existed when it was
    // read.
    EXPECT_EQ(study.date, QLatin1String("19980314"));
    ASSERT_EQ(study.series.size(), 2u);
    EXPECT_EQ(study.series.nodes().at(0)->description, QLatin1String("Series 1.1"));
    EXPECT_EQ(study.series.nodes().at(0)->images.size(), 2u);
    // All three files are counted as images, although they form only two series.
    EXPECT_EQ(state_.imagesFound, 3);
}

TEST_F(DiskScan, AnImageUidIsCountedOnceInItsSeries) {
    write("one", imageAttributes("P", "1", "1.1", "1.1.1"));
    // Same image UID in the same series as "one": check returns false and neither the series nor
    // the count grows.
    write("copy", imageAttributes("P", "1", "1.1", "1.1.1"));
    // Both files lack a SOP Instance UID and so share the placeholder UID; the second is treated
    // as a duplicate of the first.
    write("nouid1", imageAttributes("P", "1", "1.1", "", {}, {DCM_SOPInstanceUID}));
    write("nouid2", imageAttributes("P", "1", "1.1", "", {}, {DCM_SOPInstanceUID}));
    EXPECT_TRUE(check("one"));
    EXPECT_FALSE(check("copy"));
    EXPECT_TRUE(check("nouid1"));
    EXPECT_FALSE(check("nouid2"));
    const CBrowseSeries& series = *patient().studies.nodes().at(0)->series.nodes().at(0);
    ASSERT_EQ(series.images.size(), 2u);
    EXPECT_EQ(series.images.nodes().at(0)->fileName, QLatin1String("one"));
    EXPECT_EQ(series.images.nodes().at(1)->imageUid, QLatin1String("no image UID"));
    EXPECT_EQ(state_.imagesFound, 2);
}

TEST_F(DiskScan, HeaderlessFilesAreTakenByTheirFirstBytesWhenPartTenIsNotRequired) {
    // ImageType first: 08 00 08 00. Specific Character Set first: 08 00 05 00.
    write("imagetype",
          {{DCM_ImageType, "ORIGINAL\\PRIMARY"}, {DCM_SOPInstanceUID, "9.1"}, {DCM_PatientID, "H"}},
          FileForm::Headerless);
    // Starts with Specific Character Set; the cases below expect it refused even when Part 10 is
    // not required.
    write("charset",
          {{DCM_SpecificCharacterSet, "ISO_IR 100"},
           {DCM_SOPInstanceUID, "9.2"},
           {DCM_PatientID, "H"}},
          FileForm::Headerless);
    // The group length (0008,0000) of 4 bytes in front of a bare data set.
    {
        // Copies the "imagetype" file behind a 12-byte prefix, making a file whose first element
        // is a group length.
        std::ifstream in(dir_ / "imagetype", std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), {});
        const unsigned char groupLength[12] = {8, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
        std::ofstream out(dir_ / "grouplength", std::ios::binary);
        out.write(reinterpret_cast<const char*>(groupLength), sizeof groupLength);
        out << body;
    }
    // A single byte, too short for the start check, and a plain text file; neither may be listed
    // in any mode.
    std::ofstream(dir_ / "short") << "\x08";
    std::ofstream(dir_ / "text") << "not a DICOM file at all";

    // Each case: file name, whether Part 10 is required, and whether check should list the file.
    const struct {
        const char* name;
        bool partTenOnly;
        bool listed;
    } cases[] = {
        {"imagetype", false, true}, {"grouplength", false, true}, {"charset", false, false},
        {"imagetype", true, false}, {"short", false, false},      {"text", false, false},
    };
    for (const auto& c : cases) {
        // Cleared before each case because "imagetype" is checked twice; otherwise the second
        // check would meet its own image UID again and return false as a duplicate, whatever the
        // Part 10 setting.
        state_.tree.clear();
        EXPECT_EQ(check(c.name, c.partTenOnly), c.listed)
            << c.name << " part ten only " << c.partTenOnly;
    }
    // Called directly: the same eight bytes are accepted when all are passed and refused when the
    // length given is seven.
    unsigned char head[8] = {8, 0, 8, 0, 0x43, 0x53, 0, 0};
    EXPECT_TRUE(isHeaderlessDicomStart(head, 8));
    EXPECT_FALSE(isHeaderlessDicomStart(head, 7));
}

TEST_F(DiskScan, ADicomDirInTheScannedTreeIsNotListed) {
    write("IMG1", imageAttributes(
                      "P", "1.2.999.1", "1.2.999.1.1", "1.2.999.1.1.1",
                      {{DCM_StudyTime, "101010"}, {DCM_SeriesNumber, "1"}, {DCM_StudyID, "1"}}));
    // dcmmkdir writes a DICOMDIR that references IMG1 into the very directory being scanned.
    const auto made = korva::test::runCommand({"dcmmkdir", "+I", "+id", dir_.path().string(), "+D",
                                               (dir_ / "DICOMDIR").string(), "IMG1"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    BrowseState state;
    // A non-recursive scan of the directory holding both IMG1 and the DICOMDIR; one image and one
    // patient mean only IMG1 was listed.
    DiskScanner(state, true, progress_).scanDirectory(dir(), false);
    EXPECT_EQ(state.imagesFound, 1);
    EXPECT_EQ(state.tree.size(), 1u);
}

TEST_F(DiskScan, FilesOfADirectoryComeBeforeItsSubdirectoriesAndHiddenOnesAreSkipped) {
    write("top", imageAttributes("P", "1", "1.1", "1.1.1"));
    write("sub/inner", imageAttributes("P", "1", "1.1", "1.1.2"));
    write("sub/deeper/deepest", imageAttributes("P", "1", "1.1", "1.1.3"));
    write(".hidden/secret", imageAttributes("P", "1", "1.1", "1.1.4"));

    BrowseState flat;
    // Without recursion only "top" is found; "sub" and ".hidden" are not entered.
    DiskScanner(flat, true, progress_).scanDirectory(dir(), false);
    EXPECT_EQ(flat.imagesFound, 1);

    progress_.checked.clear();
    BrowseState deep;
    // With recursion, three images: the file under ".hidden" is never counted.
    DiskScanner(deep, true, progress_).scanDirectory(dir(), true);
    EXPECT_EQ(deep.imagesFound, 3);
    // Depth-first order with a directory's own files first: "top", then "sub/inner", then the file
    // in "sub/deeper"; ".hidden/secret" does not appear.
    const std::vector<QString> expected{dir() + QLatin1String("/top"),
                                        dir() + QLatin1String("/sub/inner"),
                                        dir() + QLatin1String("/sub/deeper/deepest")};
    EXPECT_EQ(progress_.checked, expected);
}

TEST_F(DiskScan, OnlyRegularFilesAreCheckedAndALinkCountsAsItsTarget) {
    write("image", imageAttributes("P", "1", "1.1", "1.1.1"));
    write("elsewhere/linked", imageAttributes("P", "1", "1.1", "1.1.2"));
    // The link sits at the top level while its target lies in "elsewhere", which a non-recursive
    // scan does not enter; a count of 2 means the link was read as its target.
    std::filesystem::create_symlink(dir_ / "elsewhere" / "linked", dir_ / "link");
    // A named pipe at the top level; it must never be passed to checking.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    BrowseState state;
    DiskScanner(state, true, progress_).scanDirectory(dir(), false);
    EXPECT_EQ(state.imagesFound, 2);
    EXPECT_EQ(std::count(progress_.checked.begin(), progress_.checked.end(),
                         dir() + QLatin1String("/pipe")),
              0);
}

TEST_F(DiskScan, AStopRequestEndsTheScanAfterTheEntryAndKeepsWhatWasFound) {
    // Enough files for the directory to be read ahead: what was read but not yet taken is
    // not listed.
    for (int i = 0; i < 30; ++i) {
        // Thirty files in "sub" so that entries are read ahead of the one being checked.
        write("sub/f" + std::to_string(i),
              imageAttributes("P", "1", "1.1", "1.1." + std::to_string(i)));
    }
    // A file in another directory that the scan must not reach once the stop is set.
    write("later/g", imageAttributes("P", "1", "1.1", "1.1.99"));
    BrowseState state;
    // No stop check follows a directory's first entry, which may be a file in the order the
    // file system lists it; the third file checked is never one.
    progress_.onChecking = [&] {
        // Requests the stop from inside the third checking report, so the third file is still
        // being handled when the flag turns on.
        if (progress_.checked.size() == 3) {
            state.stopRequested = true;
        }
    };
    DiskScanner(state, true, progress_).scanDirectory(dir(), true);
    // Exactly three checks and three images: the file in progress when the stop was requested is
    // kept, and nothing read ahead after it is listed.
    EXPECT_EQ(progress_.checked.size(), 3u);
    EXPECT_EQ(state.imagesFound, 3);
}

// Lines of a tree in its order, every value of every node.
QStringList describe(const BrowseTree& tree) {
    QStringList lines;
    for (const auto& patient : tree.nodes()) {
        // One line per node in tree order, fields joined by '|', so two trees compare equal only
        // if their nodes, order and listed values match.
        lines << patient->patientId + u'|' + patient->name;
        for (const auto& study : patient->studies.nodes()) {
            lines << QStringList{study->studyUid, study->date, study->modality, study->manufacturer}
                         .join(u'|');
            for (const auto& series : study->series.nodes()) {
                lines << series->seriesUid + u'|' + series->description;
                for (const auto& image : series->images.nodes()) {
                    lines << QStringList{image->imageUid,
                                         image->path,
                                         image->fileName,
                                         QString::number(image->imageNumber),
                                         QString::number(image->rows),
                                         QString::number(image->frames),
                                         image->photometric}
                                 .join(u'|');
                }
            }
        }
    }
    return lines;
}

// The files of a directory are read ahead on other threads: the tree (the first file of a
// node gives its values, a repeated image UID keeps its first file), the count and the order
// of the progress reports must be those of checking the files one at a time in directory
// order, whichever file a thread happens to finish first.
TEST_F(DiskScan, ReadingAheadGivesTheTreeAndReportsOfReadingOneFileAtATime) {
    // 120 distinct images (i modulo 3 and 40), then 30 repeats; 15 headerless files.
    for (int i = 0; i < 150; ++i) {
        // Patients cycle through i % 4, and the study UID equals the patient number.
        const std::string n = std::to_string(i);
        const std::string patient = std::to_string(i % 4);
        const std::string series = patient + "." + std::to_string(i % 3);
        // Image UIDs depend on i % 3 and i % 40, which repeat together every 120 files: i = 127
        // gives patient 3, series "3.1", image "3.1.7", the same as i = 7, so files 120 to 149 are
        // repeats with different names, dates and descriptions.
        write("f" + n,
              imageAttributes(patient, patient, series, series + "." + std::to_string(i % 40),
                              {{DCM_PatientName, "Name " + n},
                               {DCM_StudyDate, "2026" + n},
                               {DCM_SeriesDescription, "Series of " + n},
                               {DCM_InstanceNumber, n}}));
        // Every tenth i adds one text file and one headerless file, fifteen of each, each
        // headerless one with its own UID "9.n".
        if (i % 10 == 0) {
            std::ofstream(dir_ / ("text" + n)) << "not a DICOM file";
            write("bare" + n, {{DCM_ImageType, "ORIGINAL"}, {DCM_SOPInstanceUID, "9." + n}},
                  FileForm::Headerless);
        }
    }
    for (const bool partTenOnly : {true, false}) {
        BrowseState scanned;
        RecordingProgress scanProgress;
        // A non-recursive directory scan, the path that reads files ahead.
        DiskScanner(scanned, partTenOnly, scanProgress).scanDirectory(dir(), false);

        BrowseState oneByOne;
        RecordingProgress oneByOneProgress;
        // The reference checks each entry one at a time in directory_iterator order, the order
        // that the scan's reports are expected to follow.
        DiskScanner single(oneByOne, partTenOnly, oneByOneProgress);
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            single.checkFile(dir(), QString::fromStdString(entry.path().filename().string()));
        }
        EXPECT_EQ(describe(scanned.tree), describe(oneByOne.tree)) << partTenOnly;
        EXPECT_EQ(scanned.imagesFound, oneByOne.imagesFound);
        // 120 distinct Part 10 images; without the Part 10 requirement the fifteen headerless
        // files are added, giving 135, while the text files are never listed.
        EXPECT_EQ(scanned.imagesFound, partTenOnly ? 120 : 135) << partTenOnly;
        EXPECT_EQ(scanProgress.checked, oneByOneProgress.checked);
    }
}

// Returns the rchar counter of /proc/self/io, the bytes this process has passed through read calls
// including cached ones, or -1 when the file or key is missing.
long long bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

TEST_F(DiskScan, TheFramesOfALargeFileAreNotRead) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    // The helper's attributes are copied into a DCMTK data set so that real pixel attributes and
    // data can be added.
    for (const auto& [tag, value] : imageAttributes("BIG", "1", "1.1", "1.1.1")) {
        data.putAndInsertString(tag, value.c_str());
    }
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertUint16(DCM_Rows, 512);
    data.putAndInsertUint16(DCM_Columns, 512);
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertString(DCM_NumberOfFrames, "256");
    // 512 x 512 x 256 one-byte samples = 67,108,864 bytes, the 64 MiB named below, sized in
    // std::size_t.
    std::vector<Uint8> pixels(std::size_t(512) * 512 * 256, 0x55);
    data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
    ASSERT_TRUE(file.saveFile((dir_ / "big.dcm").c_str(), EXS_LittleEndianExplicit).good());
    // Empties the buffer before the measured check.
    pixels = {};

    const long long before = bytesReadByThisProcess();
    ASSERT_TRUE(check("big.dcm"));
    const long long read = bytesReadByThisProcess() - before;
    // 4 << 20 is 4 MiB, a sixteenth of the file, so reading the pixel data during the check would
    // exceed it.
    EXPECT_LT(read, 4 << 20) << "bytes read for a 64 MiB file";
    // The frame count still comes from Number of Frames without the frames themselves being read.
    EXPECT_EQ(firstImage().frames, 256);
}

} // namespace
} // namespace tavion
