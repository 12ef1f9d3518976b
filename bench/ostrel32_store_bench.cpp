// kvDcmStore of 300 small CT files to storescp: with TCP_NODELAY (as shipped), with Nagle's
// algorithm left on (KORVA_TCP_NODELAY=0), and DCMTK's storescu beside it, all in one run.
// Usage: bench_ostrel32_store [file count]
#include "contracts/ostrel32.h"
#include "dicom_fixtures.h"
#include "korva_test_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using korva::test::ChildProcess;
using korva::test::TempDir;

namespace {

// storescp is started with scpTitle as its own title, so every requestor must call it by that
// title and names itself ownTitle.
constexpr const char* ownTitle = "TAVION";
constexpr const char* scpTitle = "STORESCP";

// storescp with Nagle off on its side, so that only the requestor's setting differs.
struct Receiver {
    TempDir dir{"korva-bench-scp"};
    int port = korva::test::freeLoopbackPort();
    ChildProcess process;
    // Members are built before the body, so the port is chosen and the directory exists before
    // storescp starts writing into dir/in.
    Receiver() {
        fs::create_directories(dir / "in");
        process = ChildProcess(
            {"storescp", "-aet", scpTitle, "-od", (dir / "in").string(), std::to_string(port)}, {},
            {{"TCP_NODELAY", "1"}});
    }
};

void report(const char* what, std::size_t files, std::size_t stored, Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::printf("%-48s %4zu/%zu files  %8.3f s  %9.1f images/s\n", what, stored, files, seconds,
                stored / seconds);
}

// A file counts as stored when kvDcmStore returns nonzero; the elapsed seconds are returned
// whether or not any store failed.
double storeAll(const char* what, const Receiver& receiver, const std::vector<fs::path>& files) {
    std::size_t stored = 0;
    const auto start = Clock::now();
    for (const fs::path& file : files)
        stored += kvDcmStore(ownTitle, scpTitle, "127.0.0.1", receiver.port, file.c_str()) != 0;
    const auto elapsed = Clock::now() - start;
    report(what, files.size(), stored, elapsed);
    return std::chrono::duration<double>(elapsed).count();
}

void storescu(const char* what, const Receiver& receiver, const std::vector<fs::path>& files,
              bool oneAssociationPerFile) {
    std::vector<std::vector<std::string>> runs;
    const std::vector<std::string> head = {
        "storescu", "-aet", ownTitle, "-aec", scpTitle, "127.0.0.1", std::to_string(receiver.port)};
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
    // The result is all or nothing: one failing storescu run makes the report show 0 stored files,
    // for example 0/300.
    std::size_t failures = 0;
    const auto start = Clock::now();
    for (const auto& argv : runs)
        failures += korva::test::runCommand(argv, 300s, {{"TCP_NODELAY", "1"}}).exitCode != 0;
    const auto elapsed = Clock::now() - start;
    report(what, files.size(), failures ? 0 : files.size(), elapsed);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300;
    TempDir dir("korva-bench-files");
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < count; ++i) {
        files.push_back(dir / ("ct" + std::to_string(i) + ".dcm"));
        // 160 x 128 pixels of 16 bits: 40 KB of pixel data per file.
        if (korva::ostrel::test::writeCtImage(
                files.back(), korva::ostrel::test::UncompressedSyntax::ExplicitLittle, 160, 128,
                static_cast<int>(i))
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

    // Without an inherited TCP_NODELAY, KORVA_TCP_NODELAY alone sets the requestor's behaviour; it
    // is set to 0 only for the second run and removed before the storescu runs, which get
    // TCP_NODELAY=1 in their own environment.
    unsetenv("TCP_NODELAY"); // only our own switch decides for the requestor
    const double noDelay = storeAll("kvDcmStore, TCP_NODELAY (default)", receiver, files);
    setenv("KORVA_TCP_NODELAY", "0", 1);
    const double nagle = storeAll("kvDcmStore, Nagle on (KORVA_TCP_NODELAY=0)", receiver, files);
    unsetenv("KORVA_TCP_NODELAY");
    storescu("storescu TCP_NODELAY=1, one association per file", receiver, files, true);
    storescu("storescu TCP_NODELAY=1, one association for all", receiver, files, false);
    // The speed-up is the ratio of the two elapsed times: Nagle taking 30 s against 1.5 s without
    // it prints 20.0x.
    std::printf("speed-up of TCP_NODELAY over Nagle: %.1fx\n", nagle / noDelay);
    return 0;
}
