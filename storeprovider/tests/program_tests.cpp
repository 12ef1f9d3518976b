// The program nimbre32 as a process: the headless host with its stored settings and command line
// overrides and its clean end on SIGTERM; the tray program (offscreen) taking a directory from a
// second start with "/O" at its next idle restart.
#include "korva_test_support.h"
#include "platform/profile.h"

#include <QByteArray>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace nimbre {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using korva::test::ChildProcess;
using korva::test::TempDir;

// The built program's path, fixed at compile time from KORVA_BIN_DIR.
const std::string kProgram = KORVA_BIN_DIR "/nimbre32";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t occurrences(const std::string& text, const std::string& fragment) {
    size_t count = 0;
    // Overlapping matches count, because the search resumes one past each hit: "aa" in "aaa"
    // counts 2.
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class Program : public ::testing::Test {
protected:
    // Set before SetUp and before any Profile is opened, so the profiles this process writes and
    // reads land in config_.
    Program() { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.path().string())); }

    void SetUp() override {
        // Generates two CT images into images_ with the helper script.
        auto made = korva::test::runCommand(
            {"/usr/bin/python3", KORVA_SOURCE_DIR "/storeprovider/tests/make_ct_images.py",
             images_.path().string(), "2"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void storeSettings(int port, const fs::path& destination, const fs::path& logFile = {}) {
        // Writes the port, the destination and, if one is given, the log file into the Nimbre32
        // profile.
        platform::Profile profile("Nimbre32");
        profile.writeInt("Dicom Parameters", "PortNumber", port);
        profile.writeString("Dicom Parameters", "Destination Directory",
                            QString::fromStdString(destination.string()));
        if (!logFile.empty())
            profile.writeString("Debug", "LogFile", QString::fromStdString(logFile.string()));
    }
    std::string storedDirectory() {
        return platform::Profile("Nimbre32")
            .readString("Dicom Parameters", "Destination Directory", {})
            .toStdString();
    }
    std::map<std::string, std::string> environment() const {
        // Each child shares this test's config directory and gets a private runtime directory. The
        // offscreen Qt platform lets the tray program run without a display.
        return {{"XDG_CONFIG_HOME", config_.path().string()},
                {"XDG_RUNTIME_DIR", runtime_.path().string()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    korva::test::CommandResult send(int port) {
        // +sd makes storescu scan the directory, so both images are sent on one association, with
        // up to 60 s allowed.
        return korva::test::runCommand(
            {"storescu", "+sd", "127.0.0.1", std::to_string(port), images_.path().string()}, 60s);
    }

    TempDir config_{"nimbre-config"};
    TempDir runtime_{"nimbre-runtime"};
    TempDir images_{"nimbre-images"};
    TempDir logs_{"nimbre-logs"};
};

TEST_F(Program, HeadlessCommandLineOverridesTheStoredSettingsAndSigtermEndsCleanly) {
    TempDir stored("nimbre-stored"), given("nimbre-given");
    const int storedPort = korva::test::freeLoopbackPort();
    const int givenPort = korva::test::freeLoopbackPort();
    // Settings are stored for a different port and directory than the ones given on the command
    // line.
    storeSettings(storedPort, stored.path());
    const fs::path output = logs_ / "stdout.txt";
    ChildProcess provider({kProgram, "--headless", "--port", std::to_string(givenPort),
                           "--destination", given.path().string()},
                          output.string(), environment());
    // The given port accepting connections shows the command line port won over the stored one.
    ASSERT_TRUE(korva::test::waitForPort(givenPort));
    auto sent = send(givenPort);
    ASSERT_EQ(sent.exitCode, 0) << sent.output;
    // stop is expected to return exit code 0 after SIGTERM.
    EXPECT_EQ(provider.stop(SIGTERM), 0);
    EXPECT_EQ(korva::test::dicomFilesBelow(given.path()).size(), 2u);
    // Nothing reached the stored destination.
    EXPECT_TRUE(fs::is_empty(stored.path()));
    const std::string log = readFile(output);
    // One association, and two images received into the given directory.
    EXPECT_EQ(occurrences(log, "** Association Release\n"), 1u) << log;
    EXPECT_EQ(occurrences(log, "** Receiving image in file: " + given.path().string()), 2u) << log;
}

TEST_F(Program, HeadlessRunsOnTheStoredSettingsAndQuietLogsNoEvents) {
    TempDir stored("nimbre-stored");
    const int port = korva::test::freeLoopbackPort();
    storeSettings(port, stored.path());
    const fs::path output = logs_ / "stdout.txt";
    // With no command line values the stored port and destination apply, and --quiet keeps the
    // connection events out of stdout.
    ChildProcess provider({kProgram, "--headless", "--quiet"}, output.string(), environment());
    ASSERT_TRUE(korva::test::waitForPort(port));
    auto sent = send(port);
    ASSERT_EQ(sent.exitCode, 0) << sent.output;
    // SIGINT is expected to end the program with exit code 0 as well.
    EXPECT_EQ(provider.stop(SIGINT), 0);
    EXPECT_EQ(korva::test::dicomFilesBelow(stored.path()).size(), 2u);
    EXPECT_EQ(readFile(output).find("Connection"), std::string::npos) << readFile(output);
}

// The times the main thread of `pid` gave up the processor, as the kernel counts them.
long voluntarySwitches(pid_t pid) {
    // The main thread's task ID equals the pid. Returns -1 if the file or the key is missing.
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// Between its polls every half second an idle provider sleeps on its socket and the stop
// signal; waking in slices of 25 ms would switch about 120 times in these three seconds.
TEST_F(Program, IdleHeadlessProviderWakesOnlyToPollAndEndsAtOnceOnSigterm) {
    TempDir stored("nimbre-stored");
    const int port = korva::test::freeLoopbackPort();
    storeSettings(port, stored.path());
    ChildProcess provider({kProgram, "--headless", "--quiet"}, (logs_ / "stdout.txt").string(),
                          environment());
    ASSERT_TRUE(korva::test::waitForPort(port));
    const long before = voluntarySwitches(provider.pid());
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(3s);
    // In 3 s, fewer than 30 switches leaves room for the six polls plus margin, but not for waking
    // every 25 ms.
    EXPECT_LT(voluntarySwitches(provider.pid()) - before, 30);
    // The test expects exit code 0 within the 2 s given to stop.
    EXPECT_EQ(provider.stop(SIGTERM, 2s), 0);
}

TEST_F(Program, HeadlessRefusesABadCommandLine) {
    // A zero port, 11 associations, and --destination without a value; each is expected to end
    // with exit code 2.
    for (auto args : {std::vector<std::string>{"--headless", "--port", "0"},
                      std::vector<std::string>{"--headless", "--max-associations", "11"},
                      std::vector<std::string>{"--headless", "--destination"}}) {
        args.insert(args.begin(), kProgram);
        auto run = korva::test::runCommand(args, 20s, environment());
        // After the program path is inserted, args[2] is the offending option, printed on failure.
        EXPECT_EQ(run.exitCode, 2) << args[2] << "\n" << run.output;
    }
}

TEST_F(Program, SecondStartHandsItsDirectoryOverAndTheTrayProgramTakesItAtItsIdleRestart) {
    // The second directory's name contains a space, so the handed-over path must reach the program
    // as one argument.
    TempDir first("nimbre-first"), next("nimbre next");
    const int port = korva::test::freeLoopbackPort();
    const fs::path sessionLog = logs_ / "nimbre-log.txt";
    // The session log is set in the profile, so both starts write into the same file.
    storeSettings(port, first.path(), sessionLog);
    ChildProcess tray({kProgram}, (logs_ / "tray-output.txt").string(), environment());
    ASSERT_TRUE(korva::test::waitForPort(port));

    auto second =
        korva::test::runCommand({kProgram, "/O", next.path().string()}, 20s, environment());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(storedDirectory(), next.path().string());
    EXPECT_EQ(occurrences(readFile(sessionLog), "* Nimbre Session : "), 2u);

    // The running copy takes the directory after 32 idle polls (16 s without any association).
    std::this_thread::sleep_for(17s);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Keeps sending once a second, each send required to succeed, until the new directory holds
    // files or 30 s pass.
    while (korva::test::dicomFilesBelow(next.path()).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(send(port).exitCode, 0);
        std::this_thread::sleep_for(1s);
    }
    // Exactly two files, because the first send after the restart delivered both images there.
    EXPECT_EQ(korva::test::dicomFilesBelow(next.path()).size(), 2u);
    EXPECT_EQ(tray.stop(SIGTERM), 0);
    // The new directory stays stored after the tray program has ended.
    EXPECT_EQ(storedDirectory(), next.path().string());
    const std::string log = readFile(sessionLog);
    EXPECT_NE(log.find("** Receiving image in file: " + next.path().string()), std::string::npos)
        << log;
}

} // namespace
} // namespace nimbre
