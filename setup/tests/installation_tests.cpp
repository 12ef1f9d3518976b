// The real distribution: built from the programs of this build, installed by the installer's
// copy step into a fresh directory, and the installed programs started from there.
#include "setup/distributiontable.h"
#include "setup/filecopier.h"
#include "setup/shortcuts.h"
#include "tools/distribution/distributionbuilder.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace setup {
namespace {

using korva::test::readFile;
namespace fs = std::filesystem;
using korva::test::ChildProcess;
using korva::test::TempDir;

TEST(Installation, InstalledProgramsStartFromTheDestination) {
    TempDir dist{"korva-dist"}, dest{"korva-installed"}, home{"korva-home"};
    std::string errors;
    ASSERT_TRUE(distribution::buildDistribution(KORVA_BIN_DIR, dist.path().string(), "", errors))
        << errors;

    // msexpand reads every compressed file back into the program it came from.
    for (const auto& file : kDistributionFiles) {
        fs::path packed = dist / sourceName(file.installedName);
        auto expanded = dist / "expanded";
        auto result = korva::test::runCommand(
            {"sh", "-c", "msexpand < '" + packed.string() + "' > '" + expanded.string() + "'"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(readFile(expanded) ==
                    readFile(fs::path(KORVA_BIN_DIR) / std::string(file.installedName)))
            << file.installedName;
    }

    FileCopier copier(dist.path().string(), dest.path().string());
    ASSERT_EQ(copier.run(), FileCopier::Outcome::Copied) << copier.errorMessage();

    // Every suite library the programs load comes from the destination.
    for (const char* program : {"tavion32", "nimbre32"}) {
        auto ldd = korva::test::runCommand({"ldd", (dest / program).string()});
        EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << ldd.output;
        for (const auto& file : kDistributionFiles)
            if (file.installedName.starts_with("lib") &&
                ldd.output.find(std::string(file.installedName)) != std::string::npos)
                EXPECT_NE(ldd.output.find((dest / std::string(file.installedName)).string()),
                          std::string::npos)
                    << program << ": " << ldd.output;
    }

    std::map<std::string, std::string> env = {{"HOME", home.path().string()},
                                              {"XDG_CONFIG_HOME", (home / "config").string()},
                                              {"XDG_DATA_HOME", (home / "data").string()},
                                              {"QT_QPA_PLATFORM", "offscreen"}};
    int port = korva::test::freeLoopbackPort();
    fs::create_directory(dest / "in");
    ChildProcess provider({(dest / "nimbre32").string(), "--headless", "--port",
                           std::to_string(port), "--destination", (dest / "in").string()},
                          (home / "nimbre.txt").string(), env, home.path());
    ASSERT_TRUE(korva::test::waitForPort(port)) << readFile(home / "nimbre.txt");
    auto echo = korva::test::runCommand({"echoscu", "127.0.0.1", std::to_string(port)});
    EXPECT_EQ(echo.exitCode, 0) << echo.output;
    EXPECT_EQ(provider.stop(), 0);

    ChildProcess viewer({(dest / "tavion32").string()}, (home / "tavion.txt").string(), env,
                        home.path());
    EXPECT_EQ(viewer.wait(std::chrono::seconds(3)), -1) << readFile(home / "tavion.txt");
    EXPECT_TRUE(viewer.running());
}

} // namespace
} // namespace setup
