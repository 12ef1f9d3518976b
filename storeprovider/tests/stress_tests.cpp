// Load on the program: ten senders at once, 200 images each, several rounds against one
// headless provider. Every file arrives whole and under its own name, the process survives,
// and its memory stays flat from round to round.
#include "korva_test_support.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace nimbre {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using korva::test::ChildProcess;
using korva::test::TempDir;

constexpr int kSenders = 10;
constexpr int kImagesPerSender = 200;
constexpr int kRows = 64;
constexpr int kRounds = 3;

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        status.ignore(4096, '\n');
    }
    return value;
}

// Every received file is a whole image named after its own SOP Instance UID.
void expectWholeImages(const fs::path& dir, size_t expected) {
    const auto files = korva::test::dicomFilesBelow(dir);
    ASSERT_EQ(files.size(), expected);
    std::set<std::string> instances;
    for (const fs::path& file : files) {
        DcmFileFormat ff;
        ASSERT_TRUE(ff.loadFile(file.c_str()).good()) << file;
        OFString instance;
        ff.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);
        EXPECT_EQ(file.filename().string(), "CT." + std::string(instance.c_str()) + ".dcm");
        const Uint16* pixels = nullptr;
        unsigned long count = 0;
        ff.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count);
        EXPECT_EQ(count, static_cast<unsigned long>(kRows * kRows)) << file;
        instances.insert(instance.c_str());
    }
    EXPECT_EQ(instances.size(), expected);
}

TEST(Stress, TenSendersAtOnceLoseNothingAndMemoryStaysFlat) {
    using ::testing::Test;
    TempDir series("nimbre-stress-series");
    for (int s = 0; s < kSenders; ++s) {
        auto made = korva::test::runCommand(
            {"/usr/bin/python3", KORVA_SOURCE_DIR "/storeprovider/tests/make_ct_images.py",
             (series.path() / std::to_string(s)).string(), std::to_string(kImagesPerSender),
             std::to_string(kRows), "1.2.999.5.71.3.9.6.50." + std::to_string(s)});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    TempDir config("nimbre-stress-config");
    TempDir received("nimbre-stress-received");
    const int port = korva::test::freeLoopbackPort();
    // No quarantine, so the memory figure is the program's own.
    ChildProcess provider({KORVA_BIN_DIR "/nimbre32", "--headless", "--quiet", "--port",
                           std::to_string(port), "--max-associations", "10", "--destination",
                           received.path().string()},
                          {},
                          {{"XDG_CONFIG_HOME", config.path().string()},
                           {"ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=0"}});
    ASSERT_TRUE(korva::test::waitForPort(port));

    std::vector<long> memory;
    for (int round = 0; round < kRounds; ++round) {
        // Every round sends the same instances again: the files are rewritten in place.
        std::vector<ChildProcess> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back(
                std::vector<std::string>{"storescu", "+sd", "127.0.0.1", std::to_string(port),
                                         (series.path() / std::to_string(s)).string()},
                std::string(), std::map<std::string, std::string>{{"TCP_NODELAY", "1"}});
        for (ChildProcess& sender : senders)
            EXPECT_EQ(sender.wait(50s), 0);
        ASSERT_TRUE(provider.running());
        EXPECT_EQ(korva::test::dicomFilesBelow(received.path()).size(),
                  size_t(kSenders * kImagesPerSender));
        memory.push_back(residentKilobytes(provider.pid()));
    }
    expectWholeImages(received.path(), kSenders * kImagesPerSender);
    Test::RecordProperty("rss_kb_first_round", std::to_string(memory[0]));
    Test::RecordProperty("rss_kb_last_round", std::to_string(memory.back()));
    // The first round grows the toolkit's caches; later rounds must not add to them.
    EXPECT_LT(memory.back() - memory[0], 16 * 1024)
        << memory[0] << " kB after the first round, " << memory.back() << " kB after the last";
    EXPECT_EQ(provider.stop(SIGTERM), 0);
}

} // namespace
} // namespace nimbre
