// kvDcmStore of 300 small CT files to storescp: with TCP_NODELAY (as shipped), with Nagle's
// algorithm left on (KORVA_TCP_NODELAY=0), and DCMTK's storescu with TCP_NODELAY=1 beside it,
// all in one run. The fast runs are repeated and their medians compared, so that a busy
// machine disturbs one round rather than the comparison; the slow Nagle run is made once.
// Usage: bench_ostrel32_store [file count] [rounds]
#include "contracts/ostrel32.h"
#include "dicom_fixtures.h"
#include "korva_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using korva::test::ChildProcess;
using korva::test::TempDir;

namespace {

constexpr const char* ownTitle = "TAVION";
constexpr const char* scpTitle = "STORESCP";

// storescp with Nagle off on its side, so that only the requestor's setting differs.
struct Receiver {
    TempDir dir{"korva-bench-scp"};
    int port = korva::test::freeLoopbackPort();
    ChildProcess process;
    Receiver() {
        fs::create_directories(dir / "in");
        process = ChildProcess(
            {"storescp", "-aet", scpTitle, "-od", (dir / "in").string(), std::to_string(port)}, {},
            {{"TCP_NODELAY", "1"}});
    }
};

// One way of sending every file; returns how many the peer accepted.
struct Sender {
    const char* name;
    std::function<std::size_t(const std::vector<fs::path>&)> send;
    std::vector<double> imagesPerSecond; // one per round
};

void runRound(Sender& sender, const std::vector<fs::path>& files) {
    const auto start = Clock::now();
    const std::size_t stored = sender.send(files);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = stored / seconds;
    sender.imagesPerSecond.push_back(rate);
    std::printf("  %-50s %4zu/%zu files  %8.3f s  %9.1f images/s\n", sender.name, stored,
                files.size(), seconds, rate);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t storeAll(const Receiver& receiver, const std::vector<fs::path>& files) {
    std::size_t stored = 0;
    for (const fs::path& file : files)
        stored += kvDcmStore(ownTitle, scpTitle, "127.0.0.1", receiver.port, file.c_str()) != 0;
    return stored;
}

std::size_t storescu(const Receiver& receiver, const std::vector<fs::path>& files,
                     bool oneAssociationPerFile) {
    const std::vector<std::string> head = {
        "storescu", "-aet", ownTitle, "-aec", scpTitle, "127.0.0.1", std::to_string(receiver.port)};
    std::vector<std::vector<std::string>> runs;
    if (oneAssociationPerFile) {
        for (const fs::path& file : files) {
            runs.push_back(head);
            runs.back().push_back(file.string());
        }
    } else {
        runs.push_back(head);
        for (const fs::path& file : files)
            runs.back().push_back(file.string());
    }
    std::size_t stored = 0;
    for (const auto& argv : runs)
        if (korva::test::runCommand(argv, 300s, {{"TCP_NODELAY", "1"}}).exitCode == 0)
            stored += argv.size() - head.size();
    return stored;
}

// Our switch alone decides for kvDcmStore; storescu gets TCP_NODELAY=1 in its own environment.
void withNagle(bool on) {
    unsetenv("TCP_NODELAY");
    if (on)
        setenv("KORVA_TCP_NODELAY", "0", 1);
    else
        unsetenv("KORVA_TCP_NODELAY");
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    TempDir dir("korva-bench-files");
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < count; ++i) {
        files.push_back(dir / ("ct" + std::to_string(i) + ".dcm"));
        // 160 x 128 pixels of 16 bits: 40 KB of pixel data per file.
        if (korva::ostrel::test::writeCtImage(
                files.back(), korva::ostrel::test::UncompressedSyntax::ExplicitLittle,
                korva::ostrel::test::PixelDepth::TwelveBit, 160, 128, static_cast<int>(i))
                .empty()) {
            std::fprintf(stderr, "cannot write %s\n", files.back().c_str());
            return 1;
        }
    }
    Receiver receiver;
    if (!korva::test::waitForPort(receiver.port)) {
        std::fprintf(stderr, "storescp did not start\n");
        return 1;
    }
    std::printf("%zu CT files of %ju bytes to storescp (TCP_NODELAY=1) on 127.0.0.1:%d\n", count,
                static_cast<std::uintmax_t>(fs::file_size(files.front())), receiver.port);

    Sender noDelay{"kvDcmStore, TCP_NODELAY (as shipped)",
                   [&](const auto& f) { return storeAll(receiver, f); },
                   {}};
    Sender perFile{"storescu TCP_NODELAY=1, one association per file",
                   [&](const auto& f) { return storescu(receiver, f, true); },
                   {}};
    Sender oneForAll{"storescu TCP_NODELAY=1, one association for all",
                     [&](const auto& f) { return storescu(receiver, f, false); },
                     {}};
    Sender nagle{"kvDcmStore, Nagle on (KORVA_TCP_NODELAY=0)",
                 [&](const auto& f) { return storeAll(receiver, f); },
                 {}};

    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        withNagle(false);
        for (Sender* sender : {&noDelay, &perFile, &oneForAll})
            runRound(*sender, files);
    }
    std::printf("once\n");
    withNagle(true);
    runRound(nagle, files);
    withNagle(false);

    std::printf("medians\n");
    for (const Sender* sender : {&noDelay, &perFile, &oneForAll, &nagle})
        std::printf("  %-50s %9.1f images/s\n", sender->name, median(sender->imagesPerSecond));
    const double ours = median(noDelay.imagesPerSecond);
    std::printf("kvDcmStore TCP_NODELAY / Nagle: %.1fx (target >= 10x)\n",
                ours / median(nagle.imagesPerSecond));
    std::printf("kvDcmStore TCP_NODELAY / storescu one association per file: %.2fx\n",
                ours / median(perFile.imagesPerSecond));
    std::printf("kvDcmStore TCP_NODELAY / storescu one association for all: %.2fx\n",
                ours / median(oneForAll.imagesPerSecond));
    return 0;
}
