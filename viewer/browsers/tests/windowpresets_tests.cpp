// Presets.dat: the built-in list, the line format both ways, the lines that are skipped or cut,
// and a write that fails without touching the old file.
#include "viewer/browsers/windowpresets.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tavion::WindowPreset;

namespace {

// The file's exact bytes, so line ends and tabs can be compared.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QString qpath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Runs `work` without the power to ignore file permissions: as the unprivileged user "nobody"
// in a child process when the test runs as root. Nothing when the privileges could not be dropped.
std::optional<bool> withoutPrivileges(const std::function<bool()>& work)
{
    // A process that is not root already lacks the power to bypass permissions, so the work runs
    // in place.
    if (::geteuid() != 0)
        return work();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped before the user, since after setuid the process could no longer
        // change its group. Exit code 2 marks a failed drop, a value work's 0 or 1 never produces.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal, or one that could not drop its rights, gives no answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

TEST(WindowPresetsFile, AMissingFileGivesTheBuiltInListWrittenBackLineByLineInTableOrder)
{
    korva::test::TempDir dir("korva-presets");
    const fs::path file = dir / "Presets.dat";
    const auto presets = tavion::readPresetsFile(qpath(file));
    // A missing file reads as the built-in list, which is written back in table order and read
    // again unchanged.
    ASSERT_EQ(presets, tavion::builtInPresets());
    ASSERT_TRUE(tavion::writePresetsFile(qpath(file), presets));
    EXPECT_EQ(contentOf(file), "*\tDefault\t0\t0\n"
                               "CT\tCrane\t100\t35\n"
                               "CT\tAbdomen\t250\t45\n"
                               "CT\tPelvis\t300\t45\n"
                               "CT\tMediastinum\t440\t45\n"
                               "CT\tBone\t4000\t500\n"
                               "CT\tLung\t2000\t-500\n"
                               "MR\tPreset 1\t60\t30\n"
                               "MR\tPreset 2\t100\t50\n"
                               "MR\tPreset 3\t150\t75\n"
                               "MR\tPreset 4\t200\t100\n"
                               "MR\tPreset 5\t800\t400\n");
    EXPECT_EQ(tavion::readPresetsFile(qpath(file)), presets);
}

TEST(WindowPresetsFile, EachLineIsReadLikeTheWrittenFormOrSkipped)
{
    struct Case {
        const char* name;
        std::string line;
        std::optional<WindowPreset> read;
    };
    const std::string longModality = "MODALITYLONGER";         // 14 characters
    const std::string longName(60, 'n');
    // Each case is one line followed by a valid MR Last line, so the result is the case's preset,
    // if any, then Last; a bad line is skipped without spoiling the next one.
    const Case cases[] = {
        {"written form", "CT\tLung\t2000\t-500\n", WindowPreset{"CT", "Lung", 2000, -500}},
        {"space before level", "CT\tLung\t2000 -500\n", WindowPreset{"CT", "Lung", 2000, -500}},
        {"name with spaces", "MR\tPreset 1\t60\t30\n", WindowPreset{"MR", "Preset 1", 60, 30}},
        {"no final line feed", "US\tSoft\t10\t5", WindowPreset{"US", "Soft", 10, 5}},
        {"carriage return", "XA\tVessels\t300\t150\r\n", WindowPreset{"XA", "Vessels", 300, 150}},
        {"three fields", "CT\tLung\t2000\n", std::nullopt},
        {"empty modality", "\tLung\t2000\t-500\n", std::nullopt},
        {"width not a number", "CT\tLung\twide\t-500\n", std::nullopt},
        {"space instead of the name's tab", "CT\tLung 2000\t-500\n", std::nullopt},
        {"empty line", "\n", std::nullopt},
        {"modality cut to 11", longModality + "\tName\t1\t2\n",
         WindowPreset{"MODALITYLON", "Name", 1, 2}},
        {"name cut to 51", "CT\t" + longName + "\t1\t2\n",
         WindowPreset{"CT", QString(51, QLatin1Char('n')), 1, 2}},
    };
    korva::test::TempDir dir("korva-presets");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "Presets.dat", std::ios::binary)
            << c.line << (c.line.ends_with('\n') ? "" : "\n") << "MR\tLast\t1\t1\n";
        const auto presets = tavion::readPresetsFile(qpath(dir / "Presets.dat"));
        std::vector<WindowPreset> expected;
        if (c.read)
            expected.push_back(*c.read);
        expected.push_back({"MR", "Last", 1, 1});
        EXPECT_EQ(presets, expected);
    }
}

TEST(WindowPresetsFile, AFileThatCannotBeReadGivesTheDefaultPresetAlone)
{
    korva::test::TempDir dir("korva-presets");
    // A directory in the file's place exists but cannot be read as a file, even by root.
    fs::create_directory(dir / "Presets.dat");
    // The file exists but cannot be opened, which gives the Default preset alone rather than the
    // built-in list.
    EXPECT_EQ(tavion::readPresetsFile(qpath(dir / "Presets.dat")),
              (std::vector<WindowPreset>{{"*", "Default", 0, 0}}));
}

TEST(WindowPresetsFile, FieldsThatWouldSplitALineAreWrittenWithSpaces)
{
    korva::test::TempDir dir("korva-presets");
    const fs::path file = dir / "Presets.dat";
    // The tab and line feed in the name become spaces, so the file keeps one preset per line.
    ASSERT_TRUE(tavion::writePresetsFile(qpath(file), {{"CT", "Soft\ttissue\nwide", 400, 40}}));
    EXPECT_EQ(tavion::readPresetsFile(qpath(file)),
              (std::vector<WindowPreset>{{"CT", "Soft tissue wide", 400, 40}}));
}

TEST(WindowPresetsFile, AnUnwritableDirectoryKeepsTheOldFileAndLeavesNothingBeside)
{
    korva::test::TempDir dir("korva-presets");
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    const fs::path file = locked / "Presets.dat";
    ASSERT_TRUE(tavion::writePresetsFile(qpath(file), tavion::builtInPresets()));
    const std::string before = contentOf(file);
    // Others can only pass through the outer directory, and they can list locked but not write to
    // it, so the unprivileged writer cannot create a file beside Presets.dat.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(locked, fs::perms::owner_all | fs::perms::others_read |
                                fs::perms::others_exec);

    // False is expected only from a real attempt. If the rights could not be dropped, the result
    // is empty and the check fails.
    EXPECT_EQ(withoutPrivileges([&] {
                  return tavion::writePresetsFile(qpath(file), {{"CT", "Changed", 1, 1}});
              }),
              std::optional<bool>(false));
    EXPECT_EQ(contentOf(file), before);
    // Only Presets.dat remains in locked: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

TEST(WindowPresetsFile, LoadAndSaveUseOneFileInTheDataDirectory)
{
    // The test program's own directory is writable, so Presets.dat lands beside it.
    const QString path = tavion::presetsFilePath();
    EXPECT_TRUE(path.endsWith("/Presets.dat"));
    QFile::remove(path);
    tavion::loadPresetsFile();
    // With the file removed, loading gives the built-in list.
    EXPECT_EQ(tavion::windowPresets(), tavion::builtInPresets());
    tavion::windowPresets().push_back({"US", "Added", 7, 3});
    tavion::savePresetsFile();
    tavion::windowPresets().clear();
    tavion::loadPresetsFile();
    // Twelve built-in presets plus the added one, read back from the saved file after the
    // in-memory list was cleared.
    ASSERT_EQ(tavion::windowPresets().size(), 13u);
    EXPECT_EQ(tavion::windowPresets().back(), (WindowPreset{"US", "Added", 7, 3}));
    QFile::remove(path);
}

} // namespace
