// The viewer program reads Presets.dat before it starts and writes it back when it ends: the
// built-in list on a first run, the file's readable lines (fields cut) on the next.
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the program in a directory of its own, so its Presets.dat is the test's alone.
class ViewerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_ / "home");
        fs::copy_file(fs::path(KORVA_BIN_DIR) / "tavion32", dir_ / "tavion32");
    }
    // Starts the viewer, which ends by itself once its main window has been painted.
    void runViewer()
    {
        const auto home = (dir_ / "home").string();
        const auto run = korva::test::runCommand(
            {(dir_ / "tavion32").string(), "--no-splash", "--screenshot",
             (dir_ / "shot.png").string()},
            120s,
            {{"HOME", home},
             {"XDG_CONFIG_HOME", home + "/.config"},
             {"XDG_DATA_HOME", home + "/.local/share"},
             {"LD_LIBRARY_PATH", KORVA_BIN_DIR},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    fs::path presetsFile() const { return dir_ / "Presets.dat"; }

    korva::test::TempDir dir_{"korva-viewer-presets"};
};

TEST_F(ViewerRun, AFirstRunWritesTheBuiltInPresetsInTableOrder)
{
    runViewer();
    EXPECT_EQ(contentOf(presetsFile()), "*\tDefault\t0\t0\n"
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
}

TEST_F(ViewerRun, TheNextRunKeepsTheFilesReadableLines)
{
    std::ofstream(presetsFile(), std::ios::binary)
        << "CT\tLung\t2000 -500\n"
        << "CT\tThree fields\t400\n"
        << "\tNo modality\t1\t2\n"
        << "MODALITYLONGER\t" << std::string(60, 'n') << "\t7\t8\n";
    runViewer();
    EXPECT_EQ(contentOf(presetsFile()),
              "CT\tLung\t2000\t-500\n"
              "MODALITYLON\t" + std::string(51, 'n') + "\t7\t8\n");
}

} // namespace
