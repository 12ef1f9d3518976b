// Receiving rate of Nimbre32 beside DCMTK's storescp: the same CT series is sent by storescu
// over loopback to each receiver writing into a fresh directory, several rounds in turn, and
// the images/s and MB/s of the median round are printed, with each receiver's own CPU time
// (a figure that other load on the machine does not change). Each round starts with the disk
// idle. Sender and both receivers run with TCP_NODELAY (storescp and storescu through their
// environment variable, Nimbre32 by itself).
//
// usage: bench_nimbre32_receive [IMAGES [ROWS [ROUNDS]]]   (defaults 1000, 512, 3)
#include "korva_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using korva::test::ChildProcess;
using korva::test::TempDir;

namespace {

const std::map<std::string, std::string> kNoDelay{{"TCP_NODELAY", "1"}};

struct Round {
    double seconds = 0;
    size_t files = 0;
    double cpuSeconds = 0; // the receiver's user and system time, whatever else runs
};

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

uintmax_t bytesBelow(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// Starts a receiver on `port` writing into `destination`, sends the series, stops it.
using Receiver = std::function<ChildProcess(int port, const fs::path& destination)>;

Round sendOnce(const Receiver& start, const fs::path& series, size_t images) {
    TempDir destination("nimbre-bench-dest");
    const int port = korva::test::freeLoopbackPort();
    ChildProcess receiver = start(port, destination.path());
    if (!korva::test::waitForPort(port)) {
        std::fprintf(stderr, "receiver did not listen on %d\n", port);
        std::exit(1);
    }
    // The probe connection of waitForPort is still being taken apart by the receiver, and
    // the previous round's files must not be written back to disk during this one.
    ::sync();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto begin = std::chrono::steady_clock::now();
    auto sent = korva::test::runCommand(
        {"storescu", "-aec", "RECEIVER", "+sd", "127.0.0.1", std::to_string(port), series.string()},
        std::chrono::minutes(10), kNoDelay);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (sent.exitCode != 0) {
        std::fprintf(stderr, "storescu failed:\n%s\n", sent.output.c_str());
        std::exit(1);
    }
    // The receiver has the last file once the association is released; stopping it waits.
    // Only the receiver is reaped in between, so the children's time grows by its own.
    const double cpuBefore = childrenCpuSeconds();
    receiver.stop();
    const double cpuSeconds = childrenCpuSeconds() - cpuBefore;
    const size_t files = korva::test::dicomFilesBelow(destination.path()).size();
    if (files != images) {
        std::fprintf(stderr, "%zu of %zu images arrived\n", files, images);
        std::exit(1);
    }
    return {seconds, files, cpuSeconds};
}

// Prints the median round and answers its rate in images/s.
double report(const char* name, std::vector<Round> rounds, double megabytes) {
    std::sort(rounds.begin(), rounds.end(),
              [](const Round& a, const Round& b) { return a.seconds < b.seconds; });
    const Round& median = rounds[rounds.size() / 2];
    std::vector<double> cpu;
    for (const Round& r : rounds)
        cpu.push_back(r.cpuSeconds);
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-10s %8.3f s %10.1f images/s %8.1f MB/s   receiver CPU %.3f s (median)\n", name,
                median.seconds, median.files / median.seconds, megabytes / median.seconds,
                cpu[cpu.size() / 2]);
    return median.files / median.seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int images = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 512;
    const int roundCount = argc > 3 ? std::atoi(argv[3]) : 3;
    if (images < 1 || rows < 8 || roundCount < 1) {
        std::fprintf(stderr, "usage: bench_nimbre32_receive [IMAGES [ROWS [ROUNDS]]]\n");
        return 2;
    }

    TempDir series("nimbre-bench-series");
    auto made = korva::test::runCommand(
        {"/usr/bin/python3", KORVA_SOURCE_DIR "/storeprovider/tests/make_ct_images.py",
         series.path().string(), std::to_string(images), std::to_string(rows)},
        std::chrono::minutes(10));
    if (made.exitCode != 0) {
        std::fprintf(stderr, "cannot make the series:\n%s\n", made.output.c_str());
        return 1;
    }
    const double megabytes = bytesBelow(series.path()) / 1e6;

    // Nimbre32 reads its settings from a configuration directory of its own.
    TempDir config("nimbre-bench-config");
    const Receiver nimbre = [&](int port, const fs::path& destination) {
        return ChildProcess({KORVA_BIN_DIR "/nimbre32", "--headless", "--quiet", "--port",
                             std::to_string(port), "--destination", destination.string()},
                            {}, {{"XDG_CONFIG_HOME", config.path().string()}});
    };
    const Receiver storescp = [](int port, const fs::path& destination) {
        return ChildProcess({"storescp", "-aet", "RECEIVER", "--output-directory",
                             destination.string(), std::to_string(port)},
                            {}, kNoDelay);
    };

    std::vector<Round> ours, reference;
    // Turns alternate, so neither receiver always follows the other.
    for (int round = 0; round < roundCount; ++round) {
        if (round % 2 == 0) {
            reference.push_back(sendOnce(storescp, series.path(), images));
            ours.push_back(sendOnce(nimbre, series.path(), images));
        } else {
            ours.push_back(sendOnce(nimbre, series.path(), images));
            reference.push_back(sendOnce(storescp, series.path(), images));
        }
    }
    std::printf("%d CT images of %d x %d (%.1f MB), median of %d rounds, storescu sender\n", images,
                rows, rows, megabytes, roundCount);
    const double referenceRate = report("storescp", reference, megabytes);
    const double ourRate = report("Nimbre32", ours, megabytes);
    std::printf("Nimbre32 / storescp: %.2f\n", ourRate / referenceRate);
    return 0;
}
