/*
 * Tests how menu shortcuts are made: createShortcuts writes four desktop entries into a Korva
 * group below the applications folder, execArgument quotes paths for Exec lines, and
 * programsFolder picks that folder from the environment. DataHome sets XDG_DATA_HOME and HOME for
 * one test and puts back the previous values, or unsets them, when it goes out of scope, so each
 * case sees only the environment it names.
 */
#include "setup/shortcuts.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace setup {
namespace {

using korva::test::readFile;
using korva::test::TempDir;
namespace fs = std::filesystem;

// XDG_DATA_HOME and HOME for the lifetime of the object.
class DataHome {
public:
    DataHome(const char* dataHome, const char* home) {
        set("XDG_DATA_HOME", dataHome, savedData_);
        set("HOME", home, savedHome_);
    }
    ~DataHome() {
        restore("XDG_DATA_HOME", savedData_);
        restore("HOME", savedHome_);
    }

private:
    // A null value unsets the variable; a variable that was not set leaves saved empty, so restore
    // unsets it again instead of writing an empty string.
    static void set(const char* name, const char* value, std::optional<std::string>& saved) {
        if (const char* old = std::getenv(name))
            saved = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    static void restore(const char* name, const std::optional<std::string>& saved) {
        saved ? setenv(name, saved->c_str(), 1) : unsetenv(name);
    }
    std::optional<std::string> savedData_, savedHome_;
};

TEST(Shortcuts, FourValidEntriesInTheKorvaGroup) {
    TempDir data{"korva-data"};
    // HOME points nowhere, so the entries can only land below the temporary XDG_DATA_HOME.
    DataHome env(data.path().c_str(), "/nonexistent");
    std::vector<std::string> reports;
    // A destination with a space checks that the Exec lines quote it while Path and Comment keep
    // it bare.
    std::string destination = "/opt/my tavion";
    ASSERT_TRUE(createShortcuts(destination, [&](const std::string& m) { reports.push_back(m); }));
    EXPECT_TRUE(reports.empty());
    fs::path group = data / "applications" / "Korva";
    const std::pair<const char*, const char*> entries[] = {
        {"Tavion.desktop", "Exec=\"/opt/my tavion/tavion32\"\n"},
        {"Tavion Online Help.desktop", "Exec=xdg-open \"/opt/my tavion/tavion32.html\"\n"},
        {"Nimbre.desktop", "Exec=\"/opt/my tavion/nimbre32\"\n"},
        {"Nimbre32 Online Help.desktop", "Exec=xdg-open \"/opt/my tavion/nimbre32.html\"\n"},
    };
    for (const auto& [file, exec] : entries) {
        SCOPED_TRACE(file);
        std::string text = readFile(group / file);
        EXPECT_NE(text.find(exec), std::string::npos) << text;
        EXPECT_NE(text.find("Path=/opt/my tavion\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Comment=Shortcut to /opt/my tavion/"), std::string::npos) << text;
        // Each file must also pass desktop-file-validate with exit code 0 and no error in its
        // output.
        auto result = korva::test::runCommand({"desktop-file-validate", (group / file).string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find("error"), std::string::npos) << result.output;
    }
}

TEST(Shortcuts, ExecArgumentsAreQuotedWhenNeeded) {
    EXPECT_EQ(execArgument("/opt/tavion/tavion32"), "/opt/tavion/tavion32");
    // This path, with a space, a $, a double quote and a backslash, comes back in double quotes
    // with each of the last three escaped by a backslash: /a b/$x"y\z gives "/a b/\$x\"y\\z".
    EXPECT_EQ(execArgument("/a b/$x\"y\\z"), "\"/a b/\\$x\\\"y\\\\z\"");
}

TEST(Shortcuts, FolderFromXdgDataHomeElseHomeElseAFailure) {
    TempDir dir{"korva-data"};
    std::ofstream(dir / "file") << "x";
    std::string file = (dir / "file").string();
    struct Case {
        const char* dataHome;
        const char* home;
        std::string folder;
        std::string report;
    };
    // A relative XDG_DATA_HOME is ignored like an unset one; with neither variable the folder is
    // empty and createShortcuts fails with the startup-location report; an XDG_DATA_HOME that is a
    // regular file still yields a folder path, but the group below it cannot be made.
    const Case cases[] = {
        {"/x/data", "/x/home", "/x/data/applications", ""},
        {nullptr, "/x/home", "/x/home/.local/share/applications", ""},
        {"relative", "/x/home", "/x/home/.local/share/applications", ""},
        {nullptr, nullptr, "", "Error while getting program startup location"},
        {file.c_str(), nullptr, file + "/applications", "Sorry, cannot create registry group..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        DataHome env(c.dataHome, c.home);
        EXPECT_EQ(programsFolder(), c.folder);
        // createShortcuts is only tried in the cases that expect a report, so the /x paths are
        // never written to.
        if (c.report.empty())
            continue;
        std::vector<std::string> reports;
        EXPECT_FALSE(createShortcuts("/opt/t", [&](const std::string& m) { reports.push_back(m); }));
        EXPECT_EQ(reports, std::vector<std::string>{c.report});
    }
}

} // namespace
} // namespace setup
