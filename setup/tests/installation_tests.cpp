// The real distribution: built from the programs of this build, installed by the installer's
// copy step into a fresh directory whose name needs quoting, its menu entries written, and the
// installed programs started by the commands of those entries.
#include "launchcommand.h"
#include "setup/distributiontable.h"
#include "setup/filecopier.h"
#include "setup/shortcuts.h"
#include "startedprograms.h"
#include "tools/distribution/distributionbuilder.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace setup {
namespace {

using korva::test::readFile;
namespace fs = std::filesystem;
using korva::test::TempDir;

// Writes the installer's menu entries below the home's XDG_DATA_HOME.
bool createShortcutsIn(const test::ScratchHome& home, const fs::path& destination,
                       std::vector<std::string>& reports) {
    std::optional<std::string> saved;
    if (const char* old = std::getenv("XDG_DATA_HOME"))
        saved = old;
    setenv("XDG_DATA_HOME", home.environment().at("XDG_DATA_HOME").c_str(), 1);
    bool created = createShortcuts(destination.string(),
                                   [&](const std::string& m) { reports.push_back(m); });
    saved ? setenv("XDG_DATA_HOME", saved->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    return created;
}

TEST(Installation, InstalledProgramsStartFromTheDestinationThroughTheirMenuEntries) {
    TempDir dist{"korva-dist"}, installRoot{"korva-installed"};
    const fs::path dest = installRoot / "Korva $uite";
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

    fs::create_directory(dest); // as the wizard's Confirmation does
    FileCopier copier(dist.path().string(), dest.string());
    ASSERT_EQ(copier.run(), FileCopier::Outcome::Copied) << copier.errorMessage();
    for (const char* program : {"tavion32", "nimbre32"})
        test::expectSuiteLibrariesFrom(dest / program, dest);

    test::ScratchHome home;
    std::vector<std::string> reports;
    ASSERT_TRUE(createShortcutsIn(home, dest, reports));
    EXPECT_TRUE(reports.empty());
    const fs::path group = home.path() / "data" / "applications" / "Korva";
    auto entry = [&](const char* name) {
        std::string text = readFile(group / name);
        return std::pair(test::commandArguments(test::keyValue(text, "Exec")),
                         fs::path(test::keyValue(text, "Path")));
    };
    {
        SCOPED_TRACE("Tavion.desktop");
        auto [command, workDir] = entry("Tavion.desktop");
        EXPECT_EQ(workDir, dest);
        test::expectViewerKeepsRunning(command, workDir, home);
    }
    {
        SCOPED_TRACE("Nimbre.desktop");
        auto [command, workDir] = entry("Nimbre.desktop");
        EXPECT_EQ(workDir, dest);
        test::expectProviderAnswersEcho(command, workDir, home);
    }
    // The help entries hand the installed pages to the desktop's browser.
    for (const char* name : {"Tavion Online Help.desktop", "Nimbre32 Online Help.desktop"}) {
        auto [command, workDir] = entry(name);
        ASSERT_EQ(command.size(), 2u) << name;
        EXPECT_EQ(command[0], "xdg-open");
        EXPECT_TRUE(fs::is_regular_file(command[1])) << command[1];
        EXPECT_EQ(fs::path(command[1]).parent_path(), dest);
    }
    {
        SCOPED_TRACE("nimbre32 --headless");
        test::ScratchHome headlessHome;
        test::expectProviderAnswersEcho({(dest / "nimbre32").string(), "--headless"}, dest,
                                        headlessHome);
    }
}

} // namespace
} // namespace setup
