// Reading DICOMDIRs into the browse tree: media made by dcmmkdir and dcmgpdir and the sample
// study's, every structural fault with its log line, hostile Referenced File IDs and media
// mounted in other letter case.
#include "viewer/browsers/dicomdirreader.h"

#include "browsefixtures.h"
#include "dicomdirwriter.h"
#include "korva_test_support.h"
#include "platform/ui.h"
#include "viewer/browsers/browsesource.h"
#include "viewer/browsers/diskscanner.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tavion {
namespace {

namespace fs = std::filesystem;
using test::DicomDirRecord;
using test::imageAttributes;
using test::RecordValue;
using test::writeDicomDir;
using test::writeDicomFile;

// Ignores the scan progress that the reader and scanner report.
struct NoProgress : ScanProgress {
    void checking(const QString&) override {}
    void imageAdded(int) override {}
};

DicomDirRecord record(std::string type, std::vector<RecordValue> values,
                      std::vector<DicomDirRecord> children) {
    DicomDirRecord made;
    made.type = std::move(type);
    made.values = std::move(values);
    made.children = std::move(children);
    return made;
}

// Patient Name at index 0 and Patient ID at index 1; the fault test rewrites the ID through index
// 1.
DicomDirRecord patientRecord(const std::string& id, const std::string& name,
                             std::vector<DicomDirRecord> studies) {
    return record("PATIENT", {{0x0010, 0x0010, "PN", name}, {0x0010, 0x0020, "LO", id}},
                  std::move(studies));
}

// Study Date, Manufacturer and the Study Instance UID at index 2, which the fault test extends to
// keep the studies apart.
DicomDirRecord studyRecord(const std::string& uid, std::vector<DicomDirRecord> series) {
    return record("STUDY",
                  {{0x0008, 0x0020, "DA", "19980314"},
                   {0x0008, 0x0070, "LO", "Korva"},
                   {0x0020, 0x000D, "UI", uid}},
                  std::move(series));
}

DicomDirRecord seriesRecord(const std::string& uid, const std::string& modality,
                            std::vector<DicomDirRecord> images) {
    return record("SERIES", {{0x0008, 0x0060, "CS", modality}, {0x0020, 0x000E, "UI", uid}},
                  std::move(images));
}

// Referenced File ID first, so a test can drop it by erasing the first value, then the Referenced
// SOP Instance UID and the Instance Number.
DicomDirRecord imageRecord(int number, const std::string& sopUid, const std::string& fileId) {
    return record("IMAGE",
                  {{0x0004, 0x1500, "CS", fileId},
                   {0x0004, 0x1511, "UI", sopUid},
                   {0x0020, 0x0013, "IS", std::to_string(number)}},
                  {});
}

// One patient, one study, one series of `images` images named IMG<n> in DIR1.
std::vector<DicomDirRecord> simpleMedium(int images = 2) {
    // File IDs use backslashes between components, as DICOMDIR records do.
    std::vector<DicomDirRecord> records;
    for (int i = 1; i <= images; ++i) {
        records.push_back(
            imageRecord(i, "1.2.9." + std::to_string(i), "DIR1\\IMG" + std::to_string(i)));
    }
    return {patientRecord("P1", "Doe^Jane",
                          {studyRecord("1.2.1", {seriesRecord("1.2.1.1", "CT", records)})})};
}

struct Reading {
    BrowseState state;
    std::string log;
    std::vector<std::string> messages;
};

// The scripted UI collects any message boxes and stdout is captured for the parse log; the
// messages are copied out before the UI goes out of scope.
Reading readDicomDir(const fs::path& path) {
    Reading reading;
    platform::ScriptedUi ui;
    NoProgress progress;
    ::testing::internal::CaptureStdout();
    DicomDirReader(reading.state, progress).read(QString::fromStdString(path.string()));
    reading.log = ::testing::internal::GetCapturedStdout();
    for (const auto& message : ui.messages) {
        reading.messages.push_back(message.text.toStdString());
    }
    return reading;
}

// Every image of the tree: its patient, study and series keys and its path.
std::map<std::string, std::string> imagePaths(const BrowseState& state) {
    std::map<std::string, std::string> paths;
    for (const auto& patient : state.tree.nodes()) {
        for (const auto& study : patient->studies.nodes()) {
            for (const auto& series : study->series.nodes()) {
                for (const auto& image : series->images.nodes()) {
                    paths[(patient->patientId + u'|' + study->studyUid + u'|' + series->seriesUid +
                           u'|' + image->imageUid)
                              .toStdString()] = image->path.toStdString();
                }
            }
        }
    }
    return paths;
}

class DicomDirReading : public ::testing::Test {
protected:
    // When rootFirst is given, the root's first-record offset is written as that value instead of
    // the first patient's offset.
    fs::path write(const std::vector<DicomDirRecord>& patients,
                   std::optional<std::uint32_t> rootFirst = std::nullopt) {
        const fs::path path = dir_ / "DICOMDIR";
        EXPECT_TRUE(writeDicomDir(path, patients, rootFirst));
        return path;
    }
    std::string dir() const { return dir_.path().string(); }

    korva::test::TempDir dir_{"browse-dicomdir"};
};

// The name is stored upper-cased, the study takes its modality from its series, and backslashes in
// the file ID become directory separators.
TEST_F(DicomDirReading, RecordsBecomeTheTreeWithPathsInsideTheDicomDirDirectory) {
    const Reading reading = readDicomDir(write(simpleMedium()));
    EXPECT_EQ(reading.log, "");
    ASSERT_EQ(reading.state.tree.size(), 1u);
    const CBrowsePatient& patient = *reading.state.tree.nodes().at(0);
    EXPECT_EQ(patient.name, QLatin1String("DOE^JANE"));
    const CBrowseStudy& study = *patient.studies.nodes().at(0);
    EXPECT_EQ(study.date, QLatin1String("19980314"));
    EXPECT_EQ(study.manufacturer, QLatin1String("Korva"));
    EXPECT_EQ(study.modality, QLatin1String("CT"));
    const CBrowseSeries& series = *study.series.nodes().at(0);
    ASSERT_EQ(series.images.size(), 2u);
    const CBrowseImage& image = *series.images.nodes().at(0);
    EXPECT_EQ(image.imageNumber, 1);
    EXPECT_EQ(image.imageUid, QLatin1String("1.2.9.1"));
    // Nothing exists on this medium but the DICOMDIR: the path is the one the record names.
    EXPECT_EQ(image.path.toStdString(), dir() + "/DIR1/IMG1");
    EXPECT_EQ(image.fileName, QLatin1String("IMG1"));
    EXPECT_EQ(reading.state.imagesFound, 2);
}

// The first series is CT and the added one MR; the two MR images share one SOP instance UID, and a
// later record repeats the MR series UID with modality US.
TEST_F(DicomDirReading, StudyModalityIsTheLastAddedSeriesAndDuplicatesCountOnce) {
    auto patients = simpleMedium(1);
    auto& study = patients[0].children[0];
    study.children.push_back(
        seriesRecord("1.2.1.2", "MR",
                     {imageRecord(1, "1.2.8.1", "DIR2\\A"), imageRecord(2, "1.2.8.1", "DIR2\\B")}));
    // A record of an existing series again does not change the modality.
    study.children.push_back(seriesRecord("1.2.1.2", "US", {imageRecord(3, "1.2.8.3", "C")}));
    const Reading reading = readDicomDir(write(patients));
    const CBrowseStudy& read = *reading.state.tree.nodes().at(0)->studies.nodes().at(0);
    EXPECT_EQ(read.modality, QLatin1String("MR"));
    ASSERT_EQ(read.series.size(), 2u);
    const auto& mr = *read.series.nodes().at(1);
    ASSERT_EQ(mr.images.size(), 2u);
    EXPECT_EQ(mr.images.nodes().at(0)->fileName, QLatin1String("A"));
    EXPECT_EQ(reading.state.imagesFound, 3);
}

// Each case damages a three-patient medium of six images; the reader must log one parse error,
// keep the images read so far, and show no message.
TEST_F(DicomDirReading, StructuralFaultsAreLoggedAndKeepWhatWasRead) {
    struct Case {
        const char* name;
        std::function<void(std::vector<DicomDirRecord>&, const std::vector<std::uint32_t>&)> damage;
        std::optional<std::uint32_t> rootFirst;
        std::string log;
        int images;
    };
    // Offsets of simpleMedium() with two more patients: P1 0, study 1, series 2, images 3 4,
    // P2 5 ..., P3 10 ...
    const std::vector<Case> cases{
        {"root offset pointing nowhere", nullptr, 12345u,
         "DICOMDIR parsing error: First patient not found\n", 0},
        {"patient with lower-level offset 0", [](auto& p, auto&) { p[1].lower = 0; }, std::nullopt,
         "DICOMDIR parsing error: Study item not found 0\n", 2},
        {"record without offsets",
         [](auto& p, auto&) { p[1].children[0].children[0].withoutOffsets = true; }, std::nullopt,
         "DICOMDIR parsing error: Image item not found 0\n", 4},
        {"next study pointing nowhere", [](auto& p, auto&) { p[0].children[0].next = 3; },
         std::nullopt, "DICOMDIR parsing error: next study not found\n", 6},
        {"image chain looping back to its first image",
         [](auto& p, auto& offsets) { p[0].children[0].children[0].children[1].next = offsets[3]; },
         std::nullopt, "DICOMDIR parsing error: next image not found\n", 6},
        {"patient chain looping back to the first patient",
         [](auto& p, auto& offsets) { p[2].next = offsets[0]; }, std::nullopt,
         "DICOMDIR parsing error: next patient not found\n", 6},
        {"series whose lower level points at the patients",
         [](auto& p, auto& offsets) { p[2].children[0].children[0].lower = offsets[0]; },
         std::nullopt, "DICOMDIR parsing error: Image item not found 0\n", 4},
    };
    for (const Case& c : cases) {
        // P2 and P3 copy P1 with a new Patient ID and a study UID ending in that ID, so the three
        // patients stay distinct.
        std::vector<DicomDirRecord> patients = simpleMedium();
        for (const char* id : {"P2", "P3"}) {
            auto more = simpleMedium();
            more[0].values[1].value = id;
            more[0].children[0].values[2].value += id;
            patients.push_back(more[0]);
        }
        // Offsets are computed from the undamaged records, so a damaging case can point a link
        // back at a real record.
        const std::vector<std::uint32_t> offsets = test::dicomDirRecordOffsets(patients);
        if (c.damage) {
            c.damage(patients, offsets);
        }
        const Reading reading = readDicomDir(write(patients, c.rootFirst));
        // The expected log for this case contains the first patient's offset, which is known only
        // after the records have been laid out.
        const std::string log =
            std::string(c.name) == "series whose lower level points at the patients"
                ? "DICOMDIR parsing error: Image item not found " + std::to_string(offsets[0]) +
                      "\n"
                : c.log;
        EXPECT_EQ(reading.log, log) << c.name;
        EXPECT_EQ(reading.state.imagesFound, c.images) << c.name;
        EXPECT_TRUE(reading.messages.empty()) << c.name;
    }
}

// A file that is not DICOM gives a message and an empty tree, while a DICOM file without a
// directory record sequence gives only a log line.
TEST_F(DicomDirReading, FilesThatAreNoDicomDirAreReported) {
    std::ofstream(dir_ / "junk") << "junk";
    const Reading junk = readDicomDir(dir_ / "junk");
    EXPECT_EQ(junk.messages, std::vector<std::string>{"Error opening DICOMDIR dataset"});
    EXPECT_TRUE(junk.state.tree.empty());

    writeDicomFile(dir_ / "image", imageAttributes("P", "1", "1.1", "1.1.1"));
    const Reading image = readDicomDir(dir_ / "image");
    EXPECT_EQ(image.log, "DICOMDIR parsing error: DirectoryRecordSequence not found\n");
    EXPECT_TRUE(image.messages.empty());
}

TEST_F(DicomDirReading, ReferencedFileIdsMayNotLeaveTheDicomDirDirectory) {
    fs::create_directories(dir_ / "inner");
    std::ofstream(dir_ / "inner" / "OK") << "x";
    // Only a relative ID that stays inside the DICOMDIR's directory and has no ".", "..", empty or
    // forward-slash components resolves; it is then matched to the existing lower-case "inner/OK".
    // Every other ID is replaced by "no referencedFileID".
    const std::pair<const char*, std::string> cases[] = {
        {"INNER\\OK", "/inner/OK"},
        {"..\\..\\etc\\passwd", "/no referencedFileID"},
        {"\\etc\\passwd", "/no referencedFileID"},
        {"/etc/passwd", "/no referencedFileID"},
        {"inner\\..\\..\\x", "/no referencedFileID"},
        {"inner\\.\\OK", "/no referencedFileID"},
        {"inner\\\\OK", "/no referencedFileID"},
        {"inner/../../x", "/no referencedFileID"},
    };
    std::vector<DicomDirRecord> images;
    int number = 0;
    for (const auto& [fileId, path] : cases) {
        ++number;
        images.push_back(imageRecord(number, "9." + std::to_string(number), fileId));
    }
    // A record whose Referenced File ID is removed entirely.
    DicomDirRecord absent = imageRecord(number + 1, "9.absent", "");
    absent.values.erase(absent.values.begin());
    images.push_back(absent);
    const Reading reading = readDicomDir(
        write({patientRecord("P", "X", {studyRecord("1", {seriesRecord("1.1", "OT", images)})})}));
    const auto& read =
        reading.state.tree.nodes().at(0)->studies.nodes().at(0)->series.nodes().at(0)->images;
    // The images keep record order: the eight cases first, then the record without an ID.
    ASSERT_EQ(read.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(read.nodes()[i]->path.toStdString(), dir() + cases[i].second) << cases[i].first;
    }
    EXPECT_EQ(read.nodes().back()->path.toStdString(), dir() + "/no referencedFileID");
    EXPECT_EQ(read.nodes().back()->fileName, QLatin1String("no referencedFileID"));
}

// Images written by DCMTK in DIR1 and DIR2 with names a medium allows, and a DICOMDIR made by
// `tool`; the expected tree comes from scanning the same files.
void makeMedium(const fs::path& dir, const std::string& tool) {
    // Four images, two in each of DIR1 and DIR2, CT then MR in each; folder[3] is the folder's
    // digit, giving patients PAT1 and PAT2, one study each, and files IMG0001 to IMG0004.
    int n = 0;
    for (const char* folder : {"DIR1", "DIR2"}) {
        fs::create_directories(dir / folder);
        for (const char* modality : {"CT", "MR"}) {
            ++n;
            const std::string s = std::to_string(n);
            writeDicomFile(dir / folder / ("IMG000" + s),
                           imageAttributes(std::string("PAT") + folder[3],
                                           "1.2.999.7." + std::string(1, folder[3]),
                                           "1.2.999.7.1." + s, "1.2.999.7.1.1." + s,
                                           {{DCM_Modality, modality},
                                            {DCM_StudyTime, "101010"},
                                            {DCM_SeriesNumber, s},
                                            {DCM_StudyID, "1"},
                                            {DCM_InstanceNumber, s}}));
        }
    }
    // Runs the DCMTK tool over the directory so that it writes the DICOMDIR there; a non-zero exit
    // fails the test and shows the tool's output.
    const auto made = korva::test::runCommand(
        {tool, "+id", dir.string(), "+D", (dir / "DICOMDIR").string(), "+r"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// The tree a disk scan of the same directory builds, used as the expected content of a DICOMDIR
// read.
BrowseState scanOf(const fs::path& dir) {
    BrowseState state;
    NoProgress progress;
    DiskScanner(state, true, progress).scanDirectory(QString::fromStdString(dir.string()), true);
    return state;
}

TEST(DicomDirMedia, ToolMadeDicomDirsListWhatTheFilesHold) {
    for (const std::string tool : {"dcmmkdir", "dcmgpdir"}) {
        korva::test::TempDir dir("browse-medium");
        makeMedium(dir.path(), tool);
        const Reading reading = readDicomDir(dir.path() / "DICOMDIR");
        EXPECT_EQ(reading.log, "") << tool;
        EXPECT_EQ(imagePaths(reading.state), imagePaths(scanOf(dir.path()))) << tool;
        EXPECT_EQ(reading.state.imagesFound, 4) << tool;
        for (const auto& patient : reading.state.tree.nodes()) {
            // Each folder's MR series is added after its CT series, so every study ends with
            // modality MR.
            EXPECT_EQ(patient->studies.nodes().at(0)->modality, QLatin1String("MR")) << tool;
        }
    }
}

TEST(DicomDirMedia, ALowerCaseCopyOfAnUpperCaseMediumFindsItsFiles) {
    korva::test::TempDir upper("browse-upper");
    makeMedium(upper.path(), "dcmmkdir");
    korva::test::TempDir lower("browse-lower");
    // Copies the medium with every relative path lower-cased, while the records still name
    // upper-case IDs.
    for (const auto& entry : fs::recursive_directory_iterator(upper.path())) {
        std::string relative = fs::relative(entry.path(), upper.path()).string();
        std::transform(relative.begin(), relative.end(), relative.begin(), ::tolower);
        if (entry.is_directory()) {
            fs::create_directories(lower.path() / relative);
        } else {
            fs::copy_file(entry.path(), lower.path() / relative);
        }
    }
    ASSERT_TRUE(fs::exists(lower.path() / "dicomdir"));
    platform::ScriptedUi ui;
    NoProgress progress;
    DicomDirBrowseSource source;
    // The source's state is emptied first so that the tree and count come from this read alone.
    source.state().tree.clear();
    source.state().imagesFound = 0;
    // Given the directory rather than the file: the lower-case "dicomdir" in it is found and read.
    source.read(QString::fromStdString(lower.path().string()), {}, progress);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(imagePaths(source.state()), imagePaths(scanOf(lower.path())));
    EXPECT_EQ(source.state().imagesFound, 4);
}

TEST(DicomDirMedia, TheSampleStudyDicomDirListsEveryFileOfTheStudy) {
    const fs::path sample = korva::test::sampleStudyDir();
    ASSERT_TRUE(fs::exists(sample / "DICOMDIR")) << sample;
    const Reading reading = readDicomDir(sample / "DICOMDIR");
    EXPECT_EQ(reading.log, "");
    const auto listed = imagePaths(reading.state);
    EXPECT_EQ(listed, imagePaths(scanOf(sample)));
    // Not empty, so that two empty trees cannot pass as equal.
    EXPECT_FALSE(listed.empty());
}

} // namespace
} // namespace tavion
