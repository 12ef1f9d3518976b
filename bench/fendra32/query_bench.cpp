// A study-level query that returns 1,000 studies from Orthanc: kvFendraGetStudyList called
// directly and through the query dialog's worker thread (while this thread turns its event loop,
// as the dialog does), beside DCMTK's findscu sending the same keys, in the same run against the
// same archive.
// Run: bench/bench_fendra32_query [repetitions]   (Orthanc and findscu on PATH)
#include "dicomfixtures.h"

#include "korva_test_support.h"
#include "queryretrieve/dialogs/networkworker.h"
#include "queryretrieve/fendra32.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Number of studies uploaded, and the count each query must return for the run to succeed.
const int kStudies = 1000;

// The samples are taken by value, so sorting leaves the caller's vector in order. For an even
// count this returns the upper middle value: 4 samples give index 2. repetitions of at least 1
// keeps the vector from being empty.
double medianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// steady_clock is monotonic, so changes to the system clock do not shift a measurement. The result
// is in milliseconds.
template <typename Run> double timeMs(Run run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Patients are i % 97, so 97 patients share the 1,000 studies. The month is i % 12 + 1,
// zero-padded up to 9: i = 8 gives "09" and i = 9 gives "10". Each study has one series with one
// instance. Each file is removed after upload, and any failure stops loading.
bool loadStudies(korva::test::OrthancServer& server, const std::filesystem::path& dir) {
    for (int i = 1; i <= kStudies; ++i) {
        fendra::test::InstanceAttributes instance;
        instance.patientId = "B" + std::to_string(i % 97);
        instance.patientName = "BENCH^PATIENT" + std::to_string(i % 97);
        instance.birthDate = "19600101";
        instance.sex = i % 2 ? "F" : "M";
        instance.studyInstanceUid = "1.2.999.5.71.3.9.5.88." + std::to_string(i);
        instance.studyDate =
            "2023" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "15";
        instance.studyDescription = "BENCH STUDY " + std::to_string(i);
        instance.studyId = std::to_string(i);
        instance.referringPhysician = "REFERRING^DOC";
        instance.seriesInstanceUid = instance.studyInstanceUid + ".1";
        instance.modality = "CT";
        instance.seriesNumber = "1";
        instance.sopInstanceUid = instance.seriesInstanceUid + ".1";
        instance.instanceNumber = "1";
        const std::filesystem::path file = fendra::test::writeImage(dir, instance);
        if (file.empty() || !server.upload(file))
            return false;
        std::filesystem::remove(file);
    }
    return true;
}

// -S asks at study root and the first key sets the level to STUDY. Each -k without a value is a
// return key: patient ID, name, birth date and sex; study UID, date and description; referring and
// reading physicians; and study ID.
std::vector<std::string> findscuCommand(int port) {
    std::vector<std::string> argv = {"findscu", "-S",        "-aet", "KORVAQR",
                                     "-aec",    "ORTHANCQR", "-k",   "0008,0052=STUDY"};
    for (const char* key : {"0010,0020", "0010,0010", "0010,0030", "0010,0040", "0020,000D",
                            "0008,0020", "0008,0090", "0008,1060", "0008,1030", "0020,0010"}) {
        argv.push_back("-k");
        argv.push_back(key);
    }
    argv.push_back("127.0.0.1");
    argv.push_back(std::to_string(port));
    return argv;
}

} // namespace

int main(int argc, char** argv) {
    // atoi returns 0 for a non-number, which std::max lifts to 1. With no argument there are 7
    // repetitions.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QCoreApplication application(argc, argv);
    fendra::dialogs::NetworkWorker worker;
    korva::test::TempDir dir("fendra-bench");
    korva::test::OrthancServer server("ORTHANCQR");
    if (!server.running() || !loadStudies(server, dir.path())) {
        std::fprintf(stderr, "could not start or load Orthanc\n");
        return 1;
    }
    // The peer is zero-initialised, so the strings copied in below end with a terminator.
    DicomPeer peer{};
    std::strcpy(peer.name, "Bench");
    std::strcpy(peer.host, "127.0.0.1");
    std::strcpy(peer.aeTitle, "ORTHANCQR");
    peer.port = server.dicomPort();
    kvFendraSetPatientRootLevel(0);

    std::vector<double> ours, throughWorker, findscu, findscuNoDelay;
    std::size_t count = 0;
    std::size_t countThroughWorker = 0;
    // The query counts the returned studies by following `next`, then frees the list. A failed
    // call is only printed. The count then shows the shortfall, and the exit status catches it.
    // The return of 1 is the result worker.run expects.
    const auto query = [&peer](std::size_t& studies) {
        StudyRecord filter{};
        StudyRecord* list = nullptr;
        if (kvFendraGetStudyList("KORVAQR", &peer, nullptr, &list, &filter) != 1)
            std::fprintf(stderr, "kvFendraGetStudyList failed\n");
        studies = 0;
        for (const StudyRecord* s = list; s; s = s->next)
            ++studies;
        kvFendraClearStudyList(list);
        return 1;
    };
    // Each repetition runs all four variants in turn, so drift in the server affects every variant
    // alike. The second findscu run gets TCP_NODELAY=1 in its environment and a 120 s limit.
    for (int r = 0; r < repetitions; ++r) {
        ours.push_back(timeMs([&] { query(count); }));
        throughWorker.push_back(
            timeMs([&] { worker.run([&] { return query(countThroughWorker); }); }));
        findscu.push_back(timeMs([&] { korva::test::runCommand(findscuCommand(peer.port)); }));
        findscuNoDelay.push_back(timeMs([&] {
            korva::test::runCommand(findscuCommand(peer.port), std::chrono::seconds(120),
                                    {{"TCP_NODELAY", "1"}});
        }));
    }
    const double oursMs = medianMs(ours);
    const double workerMs = medianMs(throughWorker);
    const double findscuMs = medianMs(findscu);
    std::printf("studies returned by kvFendraGetStudyList: %zu, through the worker: %zu\n", count,
                countThroughWorker);
    std::printf("median of %d runs: kvFendraGetStudyList %.1f ms, through the dialog's worker "
                "%.1f ms, findscu %.1f ms, findscu with TCP_NODELAY=1 %.1f ms\n",
                repetitions, oursMs, workerMs, findscuMs, medianMs(findscuNoDelay));
    // The ratio is to the findscu run without TCP_NODELAY. For example, 60 ms against 50 ms gives
    // 1.20, exactly at the printed target.
    std::printf("ratio to findscu: %.2f direct, %.2f through the worker (target at most 1.20)\n",
                oursMs / findscuMs, workerMs / findscuMs);
    // The exit status depends only on both paths returning all 1,000 studies, never on the
    // timings.
    const bool complete = count == static_cast<std::size_t>(kStudies) &&
                          countThroughWorker == static_cast<std::size_t>(kStudies);
    return complete ? 0 : 1;
}
