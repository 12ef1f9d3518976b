/*
 * Implements the helpers that start installed suite programs in a scratch home and check them:
 * ScratchHome supplies an environment whose HOME and XDG folders lie inside one temporary
 * directory, and writes the store provider's profile there before the provider starts. The expect
 * functions run ldd on a program, start a child process with that environment and watch it, or
 * start the provider and answer it with echoscu.
 */
#include "startedprograms.h"

#include "platform/profile.h"
#include "setup/distributiontable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace setup::test {

namespace fs = std::filesystem;
using korva::test::ChildProcess;
using korva::test::readFile;

std::map<std::string, std::string> ScratchHome::environment() const {
    // QT_QPA_PLATFORM=offscreen lets the Qt programs start without a display.
    return {{"HOME", path().string()},
            {"XDG_CONFIG_HOME", (path() / "config").string()},
            {"XDG_DATA_HOME", (path() / "data").string()},
            {"XDG_RUNTIME_DIR", (path() / "runtime").string()},
            {"QT_QPA_PLATFORM", "offscreen"}};
}

void ScratchHome::storeProviderSettings(int port, const fs::path& destination) const {
    fs::create_directories(path() / "runtime");
    // The runtime folder is made owner-only, the mode the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    fs::permissions(path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The profile finds its file through XDG_CONFIG_HOME when it is made.
    std::optional<std::string> saved;
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        saved = old;
    setenv("XDG_CONFIG_HOME", environment().at("XDG_CONFIG_HOME").c_str(), 1);
    {
        platform::Profile profile("Nimbre32");
        profile.writeInt("Dicom Parameters", "PortNumber", port);
        profile.writeString("Dicom Parameters", "Destination Directory",
                            QString::fromStdString(destination.string()));
    }
    saved ? setenv("XDG_CONFIG_HOME", saved->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

void expectSuiteLibrariesFrom(const fs::path& program, const fs::path& directory) {
    auto ldd = korva::test::runCommand({"ldd", program.string()});
    EXPECT_EQ(ldd.exitCode, 0) << ldd.output;
    EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << ldd.output;
    for (const auto& file : kDistributionFiles) {
        std::string name(file.installedName);
        // Only distribution files whose names start with lib and that the program actually loads
        // are checked, and each must resolve to its full path inside directory.
        if (name.starts_with("lib") && ldd.output.find(name) != std::string::npos)
            EXPECT_NE(ldd.output.find((directory / name).string()), std::string::npos)
                << program << ": " << ldd.output;
    }
}

void expectViewerKeepsRunning(const std::vector<std::string>& command, const fs::path& workDir,
                              const ScratchHome& home) {
    fs::path log = home.path() / "viewer-output.txt";
    ChildProcess viewer(command, log.string(), home.environment(), workDir);
    // The viewer passes when it has not exited on its own within three seconds: wait must give -1
    // and the process must still be running.
    EXPECT_EQ(viewer.wait(std::chrono::seconds(3)), -1) << readFile(log);
    EXPECT_TRUE(viewer.running());
}

void expectProviderAnswersEcho(const std::vector<std::string>& command, const fs::path& workDir,
                               const ScratchHome& home) {
    int port = korva::test::freeLoopbackPort();
    fs::path received = home.path() / "received";
    fs::create_directories(received);
    // The settings are written before the provider starts, so the port it listens on is the free
    // one picked here.
    home.storeProviderSettings(port, received);
    fs::path log = home.path() / "provider-output.txt";
    ChildProcess provider(command, log.string(), home.environment(), workDir);
    ASSERT_TRUE(korva::test::waitForPort(port)) << readFile(log);
    auto echo = korva::test::runCommand({"echoscu", "127.0.0.1", std::to_string(port)});
    EXPECT_EQ(echo.exitCode, 0) << echo.output;
    // SIGTERM must end the provider with exit code 0.
    EXPECT_EQ(provider.stop(SIGTERM), 0) << readFile(log);
}

} // namespace setup::test
