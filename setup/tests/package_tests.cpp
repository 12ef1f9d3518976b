// The Debian package of this build, made by cpack from the configuration the target `package`
// uses, installed with dpkg into a scratch root that knows this machine's packages (so that its
// dependencies are checked), checked by lintian, and its programs started by the commands of its
// menu entries and of its systemd user unit.
#include "launchcommand.h"
#include "setup/distributiontable.h"
#include "startedprograms.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace setup {
namespace {

namespace fs = std::filesystem;
using korva::test::readFile;
using korva::test::runCommand;
using korva::test::TempDir;
using namespace std::chrono_literals;

// A root directory with an empty dpkg database that lists the packages of this machine.
fs::path scratchRoot(const fs::path& root) {
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    fs::copy_file("/var/lib/dpkg/status", root / "var/lib/dpkg/status");
    korva::test::writeFile(root / "var/lib/dpkg/available", "");
    return root;
}

std::set<std::string> installedFiles(const fs::path& root) {
    auto listed = runCommand({"dpkg", "--root=" + root.string(), "--listfiles", "korva"});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    std::set<std::string> files;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("/") && fs::is_regular_file(test::underRoot(root, line)))
            files.insert(line);
    return files;
}

TEST(DebianPackage, InstallsIntoAScratchRootPassesLintianAndItsEntriesStartThePrograms) {
    TempDir work{"korva-deb"};
    // This test program depends on the packaged programs, so cpack need not build them first.
    auto packed = runCommand({KORVA_CPACK, "-G", "DEB", "--config", KORVA_CPACK_CONFIG, "-B",
                              (work / "out").string(), "-D", "CPACK_INSTALL_COMMANDS="},
                             10min);
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(work / "out"))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    ASSERT_EQ(packages.size(), 1u) << packed.output;
    const fs::path deb = packages.front();

    fs::path root = scratchRoot(work / "root");
    auto installed = runCommand({"dpkg", "--root=" + root.string(), "--force-not-root",
                                 "--force-script-chrootless", "--install", deb.string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    auto status = runCommand({"dpkg", "--root=" + root.string(), "--status", "korva"});
    EXPECT_NE(status.output.find("Status: install ok installed"), std::string::npos)
        << status.output;

    // The programs, libraries and help pages as the installer lays them out, and nothing else.
    std::set<std::string> expected = {
        "/usr/share/applications/korva-tavion.desktop",
        "/usr/share/applications/korva-nimbre.desktop",
        "/usr/lib/systemd/user/nimbre32.service",
        "/usr/share/doc/korva/copyright",
        "/usr/share/doc/korva/changelog.gz",
        "/usr/share/lintian/overrides/korva",
    };
    for (const auto& file : kDistributionFiles)
        expected.insert("/opt/korva/" + std::string(file.installedName));
    EXPECT_EQ(installedFiles(root), expected);
    for (const char* program : {"tavion32", "nimbre32"})
        test::expectSuiteLibrariesFrom(root / "opt/korva" / program, root / "opt/korva");

    // Errors and warnings both fail; the overrides file says why the suite lives in /opt.
    auto lintian = runCommand({"lintian", "--fail-on", "error,warning", deb.string()}, 5min);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.output;
    for (const char* tag : {"\nE: ", "\nW: "})
        EXPECT_EQ(("\n" + lintian.output).find(tag), std::string::npos) << lintian.output;

    for (const char* entry : {"korva-tavion.desktop", "korva-nimbre.desktop"}) {
        auto validated = runCommand(
            {"desktop-file-validate", (root / "usr/share/applications" / entry).string()});
        EXPECT_EQ(validated.exitCode, 0) << entry << ": " << validated.output;
    }

    // The menu entries and the unit start the programs of the scratch root.
    auto command = [&](const fs::path& file, const char* key) {
        auto arguments = test::commandArguments(test::keyValue(readFile(file), key));
        if (!arguments.empty())
            arguments[0] = test::underRoot(root, arguments[0]);
        return arguments;
    };
    auto workDir = [&](const fs::path& file) {
        return fs::path(test::underRoot(root, test::keyValue(readFile(file), "Path")));
    };
    fs::path viewerEntry = root / "usr/share/applications/korva-tavion.desktop";
    fs::path providerEntry = root / "usr/share/applications/korva-nimbre.desktop";
    fs::path unit = root / "usr/lib/systemd/user/nimbre32.service";
    {
        SCOPED_TRACE("viewer menu entry");
        test::ScratchHome home;
        test::expectViewerKeepsRunning(command(viewerEntry, "Exec"), workDir(viewerEntry), home);
    }
    {
        SCOPED_TRACE("store provider menu entry");
        test::ScratchHome home;
        test::expectProviderAnswersEcho(command(providerEntry, "Exec"), workDir(providerEntry),
                                        home);
    }
    {
        SCOPED_TRACE("systemd user unit");
        test::ScratchHome home;
        // A user service starts in the user's home.
        test::expectProviderAnswersEcho(command(unit, "ExecStart"), home.path(), home);
    }
}

} // namespace
} // namespace setup
