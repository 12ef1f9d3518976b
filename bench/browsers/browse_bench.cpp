// What the browsers cost on a full disk and a large medium, beside DCMTK in the same run:
// - "&Update" of the disk browser on 5,000 small files in 50 directories plus one 500 MB
//   multi-frame file, against a loop of DcmFileFormat::loadFileUntilTag reading each file up
//   to its pixel data; and one small file against the large one, each read alone;
// - "&Update" of the DICOMDIR browser on a DICOMDIR of 50,000 image records (50 patients,
//   2 studies each, 5 series of 100 images), to the filled patient list, against dcmdump
//   reading the same file.
// Both run the browse model as the dialog does (events handled, no window shown). Times and
// rates are wall-clock times, since dcmdump runs as a process of its own. The disk scan reads
// files on every core: its CPU time counts all of the process's threads.
#include "dicomdirwriter.h"
#include "korva_test_support.h"
#include "viewer/browsers/browsemodel.h"
#include "viewer/browsers/diskscanner.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tavion::BrowseLevel;
using tavion::BrowseModel;

// With 50 directories of 100 files there are 5,000 small files; the large file makes 5,001, the
// count the disk benchmarks expect on every pass.
constexpr int kDirectories = 50;
constexpr int kFilesPerDirectory = 100;
// fillImage builds all of these frames in one buffer before storing them: 512 × 512 × 2000 =
// 524,288,000 bytes.
constexpr int kLargeFrames = 2000; // 512 x 512 x 2000 bytes = 500 MiB of pixel data
// Prefix of every UID made here. The suffixes ".1." study, ".2." series, ".3." file, ".4."
// DICOMDIR study and ".5." DICOMDIR image keep the kinds of UID apart.
constexpr const char* kRoot = "1.2.999.5.71.3.9.18";

// Writes a minimal 8-bit MONOCHROME2 secondary-capture dataset with every pixel set to 0x40. The
// study UID is derived from the patient alone, so all files of one patient share one study.
// NumberOfFrames is written only for more than one frame.
void fillImage(DcmDataset& d, const std::string& patient, const std::string& series,
               const std::string& sop, unsigned short rows, unsigned short columns, int frames) {
    d.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    d.putAndInsertString(DCM_SOPInstanceUID, sop.c_str());
    d.putAndInsertString(DCM_StudyDate, "20261213");
    d.putAndInsertString(DCM_Modality, "OT");
    d.putAndInsertString(DCM_Manufacturer, "Korva");
    d.putAndInsertString(DCM_PatientName, ("Bench^" + patient).c_str());
    d.putAndInsertString(DCM_PatientID, patient.c_str());
    d.putAndInsertString(DCM_StudyInstanceUID, (std::string(kRoot) + ".1." + patient).c_str());
    d.putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
    d.putAndInsertString(DCM_InstanceNumber, "1");
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertUint16(DCM_Rows, rows);
    d.putAndInsertUint16(DCM_Columns, columns);
    d.putAndInsertUint16(DCM_BitsAllocated, 8);
    d.putAndInsertUint16(DCM_BitsStored, 8);
    d.putAndInsertUint16(DCM_HighBit, 7);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (frames > 1) {
        d.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    }
    // The size is computed in std::size_t, so rows × columns × frames is never multiplied as int.
    std::vector<Uint8> pixels(std::size_t(rows) * columns * std::size_t(frames), 0x40);
    d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
}

// Holds the temporary tree, the paths of all files written with the large one last, and the two
// paths timed alone by checkOneFile.
struct DiskTree {
    korva::test::TempDir dir{"browse-bench-disk"};
    std::vector<std::string> files;
    std::string large;
    std::string small;
};

// Directory d gets patient d % 10 and its own series ".2.d". For example, directory 23 holds
// patient "3" and files ".3.23.0" to ".3.23.99". The 50 directories give 10 patients of 5 series
// each. The large file goes into DIR0 next to its 100 small files, under patient "LARGE" and a
// series of its own.
void makeDiskTree(DiskTree& made) {
    for (int d = 0; d < kDirectories; ++d) {
        const fs::path folder = made.dir / ("DIR" + std::to_string(d));
        fs::create_directories(folder);
        const std::string patient = std::to_string(d % 10);
        for (int f = 0; f < kFilesPerDirectory; ++f) {
            DcmFileFormat file;
            const std::string id = std::to_string(d) + "." + std::to_string(f);
            fillImage(*file.getDataset(), patient, std::string(kRoot) + ".2." + std::to_string(d),
                      std::string(kRoot) + ".3." + id, 64, 64, 1);
            const std::string path = (folder / ("IM" + std::to_string(f))).string();
            file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
            made.files.push_back(path);
        }
    }
    DcmFileFormat large;
    fillImage(*large.getDataset(), "LARGE", std::string(kRoot) + ".2.large",
              std::string(kRoot) + ".3.large", 512, 512, kLargeFrames);
    made.large = (made.dir / "DIR0" / "LARGE").string();
    large.saveFile(made.large.c_str(), EXS_LittleEndianExplicit);
    made.files.push_back(made.large);
    // The first path written, DIR0/IM0, stands for a small file.
    made.small = made.files.front();
}

// The function-local statics build the tree once, on the first call, which is made before any
// timed loop. The comma expression runs makeDiskTree, then sync, then yields true. diskUpdate,
// dcmtkLoop and checkOneFile all read this same tree.
const DiskTree& diskTree() {
    static DiskTree tree;
    // Written back before anything is timed: the first benchmark would otherwise share the
    // disk with the write-back of the 500 MB file.
    static const bool made = (makeDiskTree(tree), ::sync(), true);
    (void)made;
    return tree;
}

// Only the DICOMDIR file is written into this directory. Its records refer to image files that are
// not created.
struct DicomDirMedium {
    korva::test::TempDir dir{"browse-bench-dicomdir"};
    std::string path;
};

// Builds a record of the given type with no children. Callers append children after the call.
tavion::test::DicomDirRecord record(std::string type,
                                    std::vector<tavion::test::RecordValue> values) {
    tavion::test::DicomDirRecord made;
    made.type = std::move(type);
    made.values = std::move(values);
    return made;
}

// Builds 50 patients × 2 studies × 5 series × 100 images = 50,000 IMAGE records. `image` counts
// across the whole tree, so each record gets a distinct number.
void makeDicomDirMedium(DicomDirMedium& made) {
    using tavion::test::DicomDirRecord;
    std::vector<DicomDirRecord> patients;
    int image = 0;
    for (int p = 0; p < 50; ++p) {
        DicomDirRecord patient =
            record("PATIENT", {{0x0010, 0x0010, "PN", "Bench^" + std::to_string(p)},
                               {0x0010, 0x0020, "LO", "P" + std::to_string(p)}});
        for (int s = 0; s < 2; ++s) {
            const std::string study =
                std::string(kRoot) + ".4." + std::to_string(p) + "." + std::to_string(s);
            DicomDirRecord studyRecord = record(
                "STUDY", {{0x0008, 0x0020, "DA", "20261213"}, {0x0020, 0x000D, "UI", study}});
            for (int e = 0; e < 5; ++e) {
                DicomDirRecord series =
                    record("SERIES", {{0x0008, 0x0060, "CS", "CT"},
                                      {0x0020, 0x000E, "UI", study + "." + std::to_string(e)}});
                for (int i = 0; i < 100; ++i, ++image) {
                    // image / 1000 picks the folder and image % 1000 picks the file. For example,
                    // 12,345 becomes "D00012\I00345". The backslash separates the components of
                    // the file ID. The longest name, "D00049\I00999", fits easily in 32 bytes.
                    char fileId[32];
                    std::snprintf(fileId, sizeof fileId, "D%05d\\I%05d", image / 1000,
                                  image % 1000);
                    series.children.push_back(record(
                        "IMAGE",
                        {{0x0004, 0x1500, "CS", fileId},
                         {0x0004, 0x1511, "UI", std::string(kRoot) + ".5." + std::to_string(image)},
                         {0x0020, 0x0013, "IS", std::to_string(i + 1)}}));
                }
                studyRecord.children.push_back(std::move(series));
            }
            patient.children.push_back(std::move(studyRecord));
        }
        patients.push_back(std::move(patient));
    }
    made.path = (made.dir / "DICOMDIR").string();
    // If the DICOMDIR cannot be written, the process exits. Otherwise both DICOMDIR benchmarks
    // would time a missing file.
    if (!tavion::test::writeDicomDir(made.path, patients)) {
        std::fprintf(stderr, "cannot write %s\n", made.path.c_str());
        std::exit(1);
    }
}

// Builds the medium once, like diskTree, but without the sync.
const DicomDirMedium& dicomDirMedium() {
    static DicomDirMedium medium;
    static const bool made = (makeDicomDirMedium(medium), true);
    (void)made;
    return medium;
}

// "&Update" as the dialog runs it, to the filled patient list.
void update(benchmark::State& state, std::unique_ptr<tavion::BrowseSource> source,
            const std::string& directory, int expectedImages) {
    // The model takes ownership of the source. It is initialised on the directory, and the recurse
    // flag is set before any update runs.
    BrowseModel model(std::move(source));
    model.initialise(QString::fromStdString(directory));
    model.fields.recurse = true;
    for (auto _ : state) {
        model.update();
        // An incomplete listing marks the run as an error instead of reporting the time of a
        // partial scan.
        if (model.state().imagesFound != expectedImages ||
            model.list(BrowseLevel::Patients).count() == 0) {
            state.SkipWithError("not every image was listed");
        }
    }
    // The rate is expectedImages × iterations divided by the time. Because of UseRealTime that
    // time is wall time: 5,001 files in 250 ms per iteration reports about 20,000 files/s.
    state.counters["files_per_s"] =
        benchmark::Counter(double(expectedImages), benchmark::Counter::kIsIterationInvariantRate);
}

// Every file written, including the large one, must appear as an image: 5,001 in all.
void diskUpdate(benchmark::State& state) {
    const DiskTree& tree = diskTree();
    update(state, std::make_unique<tavion::DiskBrowseSource>(), tree.dir.path().string(),
           int(tree.files.size()));
}

// Reading stops at PixelData, so the large file's 500 MiB of pixels is not read. The bool from
// good() adds 1 for each file that loaded.
void dcmtkLoop(benchmark::State& state) {
    const DiskTree& tree = diskTree();
    for (auto _ : state) {
        int loaded = 0;
        for (const std::string& path : tree.files) {
            DcmFileFormat file;
            loaded += file.loadFileUntilTag(path.c_str(), EXS_Unknown, EGL_noChange,
                                            DCM_MaxReadLength, ERM_autoDetect, DCM_PixelData)
                          .good();
        }
        if (loaded != int(tree.files.size())) {
            state.SkipWithError("a file did not load");
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(
        double(tree.files.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Both callbacks do nothing, so checkOneFile times only the reading of the file.
struct NoProgress : tavion::ScanProgress {
    void checking(const QString&) override {}
    void imageAdded(int) override {}
};

// One file read into a fresh tree, as the scan reads it.
void checkOneFile(benchmark::State& state, bool large) {
    // A fresh BrowseState in each iteration means no iteration sees the entries added by an
    // earlier one. checkFile takes the directory and the file name separately.
    const DiskTree& tree = diskTree();
    const fs::path path = large ? tree.large : tree.small;
    NoProgress progress;
    for (auto _ : state) {
        tavion::BrowseState browse;
        if (!tavion::DiskScanner(browse, true, progress)
                 .checkFile(QString::fromStdString(path.parent_path().string()),
                            QString::fromStdString(path.filename().string()))) {
            state.SkipWithError("not listed");
        }
    }
    // Bytes divided by 2^20. The large file reports just over 500, its pixel data plus its header.
    state.counters["file_MiB"] = double(fs::file_size(path)) / (1 << 20);
}

void dicomDirUpdate(benchmark::State& state) {
    const DicomDirMedium& medium = dicomDirMedium();
    // The 50,000 expected matches the records written by makeDicomDirMedium. The source is given
    // the directory, not the DICOMDIR path.
    update(state, std::make_unique<tavion::DicomDirBrowseSource>(), medium.dir.path().string(),
           50000);
}

void dcmdump(benchmark::State& state) {
    // The path is single-quoted for the shell. Output goes to /dev/null so that printing is not
    // timed. Each iteration starts a shell and a dcmdump process, and that start-up is part of the
    // time.
    const std::string command = "dcmdump '" + dicomDirMedium().path + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("dcmdump failed");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Pointing XDG_CONFIG_HOME at a temporary directory keeps any settings the browse model reads
    // or writes out of the user's configuration. QT_QPA_PLATFORM is set only if absent (overwrite
    // 0), so the offscreen platform needs no display.
    korva::test::TempDir config("browse-bench-config");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // DCMTK's warning for each file read up to its pixel data would be timed with the loop.
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    // MeasureProcessCPUTime counts the CPU time of all threads of the scan. UseRealTime makes wall
    // time the reported time and the basis of the files_per_s rate. MinTime(3) keeps each
    // benchmark running for at least 3 seconds.
    benchmark::RegisterBenchmark("DiskUpdate_5001_files/Tavion32", diskUpdate)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("DiskUpdate_5001_files/DCMTK_loadFileUntilTag", dcmtkLoop)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    // Without MeasureProcessCPUTime, the CPU column of the single-file and DICOMDIR benchmarks
    // covers only the benchmark's own thread.
    benchmark::RegisterBenchmark("CheckFile/small_64x64", checkOneFile, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("CheckFile/large_500MiB_multiframe", checkOneFile, true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DicomDirUpdate_50000_images/Tavion32", dicomDirUpdate)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DicomDirUpdate_50000_images/dcmdump", dcmdump)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3)
        ->UseRealTime();
    // The benchmark flags are parsed here. All six benchmarks are already registered, so filters
    // apply to them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
