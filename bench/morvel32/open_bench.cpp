// Opening data set files to read one attribute: Morvel32 with each open flag against DCMTK's
// own DcmFileFormat::loadFile (its defaults), in the same run.
// - 1,000 opens of the sample study's files (taken in turn);
// - one 200 MB multi-frame file: time per open and the peak memory the open adds, measured in
//   a child process so that earlier runs do not hide it.
// The sample study must exist (korva-sample-study <dir>; KORVA_SAMPLE_DIR names another one).
#include "contracts/morvel32.h"
#include "korva_test_support.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each benchmark iteration makes this many reads, cycling through the sample files in order, so a
// study with fewer files reads some of them more than once per iteration.
constexpr int kOpens = 1000;
constexpr unsigned short kLargeRows = 512;
constexpr unsigned short kLargeColumns = 512;
constexpr int kLargeFrames = 400; // 512 x 512 x 2 bytes x 400 = 200 MiB of pixel data

using Reader = std::function<bool(const std::string& path)>;

// Counts as a success only when the open returns a root and the Patient's Name node gives a value
// longer than zero; the data set is closed before returning, so each timed read includes the close
// and keeps nothing between reads.
bool morvelReadsName(const std::string& path, unsigned flags) {
    DCT_Node* root = dcOpenDataSetFile(path.c_str(), flags);
    if (!root) {
        return false;
    }
    char name[128] = {};
    const DCT_Node* node = root->FindNode(dcPatientName);
    const bool read = node && node->GetValue(name, sizeof name) > 0;
    dcCloseDataSet(root);
    return read;
}

// Uses loadFile with its default arguments; the name counts as read only if both the load and the
// string lookup report good.
bool dcmtkReadsName(const std::string& path) {
    DcmFileFormat file;
    OFString name;
    return file.loadFile(path.c_str()).good() &&
           file.getDataset()->findAndGetOFString(DCM_PatientName, name).good();
}

// Built once per process; the first element of each pair becomes the suffix of the benchmark
// names, and both registration loops in main walk it in this order.
const std::vector<std::pair<const char*, Reader>>& readers() {
    static const std::vector<std::pair<const char*, Reader>> all = {
        {"Morvel32_flags64", [](const std::string& p) { return morvelReadsName(p, 64); }},
        {"Morvel32_flags512", [](const std::string& p) { return morvelReadsName(p, 512); }},
        {"DCMTK_loadFile", dcmtkReadsName},
    };
    return all;
}

// The suite's sample study directory is used when it is set, otherwise KORVA_SAMPLE_DIR; the list
// may be empty, which main turns into an error exit.
std::vector<std::string> sampleFiles() {
    std::filesystem::path dir = korva::test::sampleStudyDir();
    if (dir.empty()) {
        dir = KORVA_SAMPLE_DIR;
    }
    std::vector<std::string> files;
    for (const auto& path : korva::test::dicomFilesBelow(dir)) {
        files.push_back(path.string());
    }
    return files;
}

// Holds the whole 200 MiB pixel vector in memory while writing; a failed save ends the process,
// since none of the large-file benchmarks could run without the file.
void writeLargeFile(const std::string& path) {
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, UID_MultiframeGrayscaleWordSecondaryCaptureImageStorage);
    // The benchmark's branch of the suite's own root.
    d->putAndInsertString(DCM_SOPInstanceUID, "1.2.999.5.71.3.9.3.1");
    d->putAndInsertString(DCM_PatientName, "Large^Multiframe");
    d->putAndInsertString(DCM_Modality, "OT");
    d->putAndInsertString(DCM_NumberOfFrames, std::to_string(kLargeFrames).c_str());
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertUint16(DCM_Rows, kLargeRows);
    d->putAndInsertUint16(DCM_Columns, kLargeColumns);
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(std::size_t{kLargeRows} * kLargeColumns * kLargeFrames);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The product is truncated to 16 bits, giving a repeating ramp: for example i = 10000
        // gives 70000, stored as 4464.
        pixels[i] = static_cast<Uint16>(i * 7);
    }
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size());
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Both statics are built on the first call, so only the large-file benchmarks pay for writing the
// file; the directory is declared first, so it exists before the lambda writes into it.
const std::string& largeFile() {
    static korva::test::TempDir dir("morvel-bench");
    static const std::string path = [] {
        const std::string p = (dir / "multiframe.dcm").string();
        writeLargeFile(p);
        return p;
    }();
    return path;
}

// Reads /proc/self/status one whitespace-separated token at a time, expecting lines such as
// "VmRSS: 12345 kB"; on a match the next token is the value in KiB, otherwise the rest of the line
// is skipped; returns -1 when the field is absent.
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == std::string(field) + ":") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Peak resident memory that `read` adds, in MiB, measured in a child process.
double addedPeakMiB(const Reader& read, const std::string& path) {
    // The pipe carries one long, the added KiB, from the child back to the parent.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return -1;
    }
    // The child starts as a copy of the parent's memory; resetting the peak there and taking the
    // current RSS as the baseline makes VmHWM minus baseline the growth caused by this one read
    // alone.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
        const long before = statusKiB("VmRSS");
        const bool ok = read(path);
        // A failed read sends -1024 KiB, which the final division turns into -1.0 MiB; a real
        // growth of 51200 KiB becomes 50.0 MiB.
        const long added = ok ? statusKiB("VmHWM") - before : -1024;
        const ssize_t written = ::write(pipeFds[1], &added, sizeof added);
        ::_exit(written == sizeof added ? 0 : 1);
    }
    ::close(pipeFds[1]);
    long added = -1024;
    // A failed fork or a short read from the pipe also yields the -1024 sentinel.
    if (child < 0 || ::read(pipeFds[0], &added, sizeof added) != sizeof added) {
        added = -1024;
    }
    ::close(pipeFds[0]);
    // Only a real child is reaped; the child leaves through _exit, so it runs no static
    // destructors such as the one that removes the temporary directory.
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return static_cast<double>(added) / 1024.0;
}

void openSampleFiles(benchmark::State& state, const Reader& read,
                     const std::vector<std::string>& files) {
    for (auto _ : state) {
        int named = 0;
        for (int i = 0; i < kOpens; ++i) {
            named += read(files[static_cast<std::size_t>(i) % files.size()]) ? 1 : 0;
        }
        benchmark::DoNotOptimize(named);
        // The iteration is marked as an error only when none of the 1000 reads gave a name;
        // partial failures pass silently.
        if (named == 0) {
            state.SkipWithError("no file gave its Patient's Name");
        }
    }
    state.counters["files"] = kOpens;
}

void openLargeFile(benchmark::State& state, const Reader& read) {
    const std::string& path = largeFile();
    // The peak is measured once, in its own process, before and outside the timed loop.
    state.counters["peak_added_MiB"] = addedPeakMiB(read, path);
    for (auto _ : state) {
        if (!read(path)) {
            state.SkipWithError("Patient's Name not read");
        }
    }
}

} // namespace

// A custom main is needed because the benchmarks are registered at run time, carrying the file
// list and each reader as arguments.
int main(int argc, char** argv) {
    const std::vector<std::string> files = sampleFiles();
    if (files.empty()) {
        std::fprintf(stderr, "no sample study: run korva-sample-study %s first\n",
                     KORVA_SAMPLE_DIR);
        return 1;
    }
    for (const auto& [name, read] : readers()) {
        benchmark::RegisterBenchmark((std::string("OpenSampleFiles/") + name).c_str(),
                                     openSampleFiles, read, files)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& [name, read] : readers()) {
        benchmark::RegisterBenchmark((std::string("Open200MBMultiFrame/") + name).c_str(),
                                     openLargeFile, read)
            ->Unit(benchmark::kMillisecond);
    }
    // Initialize parses the Google Benchmark flags such as --benchmark_filter after registration,
    // so filters match the registered names.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
