// The viewer program itself: its command line, the exit status of a start that cannot open a
// file, the window picture of --screenshot, and the session log header appended on every run.
#include "korva_test_support.h"
#include "platform/programdir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using korva::test::runCommand;

// Each test runs the built tavion32 binary as a child process. It gets its own config and data
// directories under a temporary folder, offscreen rendering, and a German locale whose files may
// be generated into dir/locale.
class TavionProgram : public ::testing::Test {
protected:
    korva::test::TempDir dir{"tavion-program"};
    std::string program = std::string(KORVA_BIN_DIR) + "/tavion32";
    std::map<std::string, std::string> environment() {
        return {{"XDG_CONFIG_HOME", (dir / "config").string()},
                {"XDG_DATA_HOME", (dir / "data").string()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"LC_ALL", "de_DE.UTF-8"},
                {"LANG", "de_DE.UTF-8"},
                {"LOCPATH", (dir / "locale").string()}};
    }
    // The program path goes in front as the first argument, and each run is limited to 60 seconds.
    korva::test::CommandResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), program);
        return runCommand(arguments, std::chrono::seconds(60), environment());
    }
};

// `--help` exits with 0 and lists `--screenshot`. An unknown switch exits with 2 and a message
// naming it.
TEST_F(TavionProgram, HelpAndUnknownSwitches) {
    const auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;
    const auto bogus = run({"--bogus"});
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_NE(bogus.output.find("unknown option --bogus"), std::string::npos) << bogus.output;
}

// A missing file on the command line makes the program exit with status 1.
TEST_F(TavionProgram, AFileThatCannotBeOpenedEndsTheProgram) {
    const auto result = run({"--no-splash", (dir / "missing.dcm").string()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
}

// This process gets the same data directory as the child, so the log path worked out here matches
// the program's.
TEST_F(TavionProgram, EachRunAppendsItsDatedHeaderToTheSessionLog) {
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // A German locale for the program, made here when the machine has none: the header's
    // names stay English whatever the locale.
    const fs::path locales = dir / "locale";
    fs::create_directories(locales);
    // The result of localedef is not checked.
    runCommand({"localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()},
               std::chrono::seconds(60));
    const fs::path log =
        fs::path(platform::dataDirectory("Tavion32", KORVA_BIN_DIR)) / "logfiles" / "Tavion-log.txt";
    // A header is a newline, 56 stars, a newline, "* Tavion Session : ", the date, then a newline,
    // 56 stars and a newline.
    const std::string stars(56, '*');
    const std::string opening = "\n" + stars + "\n* Tavion Session : ";
    // English names whatever the locale says.
    const QRegularExpression date(
        "^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), (January|February|March|"
        "April|May|June|July|August|September|October|November|December) [0-3][0-9], "
        "[0-9]{4}  at [0-2][0-9]h[0-5][0-9]mn$");
    std::string before = korva::test::readFile(log);
    // The earlier log must remain an exact prefix after each run, and `before` moves forward so
    // the second run is checked against the first.
    for (int run = 0; run < 2; ++run) {
        const fs::path picture = dir / ("empty" + std::to_string(run) + ".png");
        const auto result = this->run({"--no-splash", "--screenshot", picture.string()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string after = korva::test::readFile(log);
        ASSERT_GT(after.size(), before.size());
        // Earlier sessions stay; this one starts with its header.
        EXPECT_EQ(after.substr(0, before.size()), before);
        const std::string appended = after.substr(before.size());
        ASSERT_EQ(appended.substr(0, opening.size()), opening) << appended;
        const std::size_t dateEnd = appended.find('\n', opening.size());
        ASSERT_NE(dateEnd, std::string::npos);
        const std::string stamp = appended.substr(opening.size(), dateEnd - opening.size());
        EXPECT_TRUE(date.match(QString::fromStdString(stamp)).hasMatch()) << stamp;
        // The date ends at the first newline after the opening. The next 58 characters must be a
        // newline, 56 stars and a newline.
        EXPECT_EQ(appended.substr(dateEnd, stars.size() + 2), "\n" + stars + "\n");
        before = after;

        // The `--screenshot` picture of the main window must be larger than 300 by 200.
        const QImage shot(QString::fromStdString(picture.string()));
        EXPECT_GT(shot.width(), 300);
        EXPECT_GT(shot.height(), 200);
    }
}

TEST_F(TavionProgram, OpensTheFileItIsGivenAndShowsItsWindow) {
    const fs::path image = korva::test::sampleStudyDir() / "CT" / "CT000001";
    const fs::path picture = dir / "open.png";
    const auto result = run({"--no-splash", "--screenshot", picture.string(), image.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(fs::exists(picture));
}

} // namespace
