// The window last chosen for an image file: in the preamble of a DICOM file, else in a ".tvp"
// file beside the image.
#include "viewer/core/viewparams.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavion {
namespace {

namespace fs = std::filesystem;

// The file is opened in binary mode and replaced, so the bytes land exactly as given.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Each test gets its own temporary directory. copy_file here does not overwrite, so copyOfSampleCt
// can be called only once per test.
class ViewParamsFile : public ::testing::Test {
protected:
    korva::test::TempDir dir;
    fs::path copyOfSampleCt() {
        const fs::path copy = dir / "CT000001";
        fs::copy_file(korva::test::sampleStudyDir() / "CT" / "CT000001", copy);
        return copy;
    }
};

TEST_F(ViewParamsFile, DicomFileChangesOnlyItsFirstTwelveBytesAndStaysValid) {
    const fs::path image = copyOfSampleCt();
    const std::string before = korva::test::readFile(image);
    // The verifier runs on the untouched copy first, so the later comparison shows only what the
    // save changed.
    const auto verifyBefore = korva::test::runCommand({"dciodvfy", image.string()});
    ASSERT_TRUE(saveViewParams(q(image), 400, -1064));
    const std::string after = korva::test::readFile(image);
    ASSERT_EQ(after.size(), before.size());
    const std::string expectedHead("\x6f\x21\x00\x00\x90\x01\x00\x00\xd8\xfb\xff\xff", 12);
    EXPECT_EQ(after.substr(0, 12), expectedHead);
    // Everything after the first 12 bytes must be identical, and the file keeps its size.
    EXPECT_EQ(after.substr(12), before.substr(12));
    // A DICOM file keeps its window in its own preamble and never gets a ".tvp" file.
    EXPECT_FALSE(fs::exists(dir / "CT000001.tvp"));

    const ViewParams read = loadViewParams(q(image));
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.width, 400);
    EXPECT_EQ(read.level, -1064);

    const auto dump = korva::test::runCommand({"dcmdump", "-q", image.string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    // The verifier finds in the changed file exactly what it found in the original.
    const auto verify = korva::test::runCommand({"dciodvfy", image.string()});
    EXPECT_EQ(verify.output, verifyBefore.output);
    EXPECT_EQ(verify.output.find("Error"), std::string::npos) << verify.output;
}

TEST_F(ViewParamsFile, DicomFileWithoutTheMarkerTakesItsWindowFromATvpFileBesideIt) {
    const fs::path image = copyOfSampleCt();
    EXPECT_FALSE(loadViewParams(q(image)).found);
    // CRLF line endings in the ".tvp" file must be accepted as well.
    writeAll(dir / "CT000001.tvp", "[ViewParam]\r\nWindowing=80,40\r\n");
    const ViewParams read = loadViewParams(q(image));
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.width, 80);
    EXPECT_EQ(read.level, 40);
}

// The picture's bytes stay untouched and only the last extension is replaced. A second save
// rewrites the same key instead of adding another one.
TEST_F(ViewParamsFile, OtherFilesGetATvpFileInTheInitialisationForm) {
    const fs::path picture = dir / "scan.v1.bmp";
    writeAll(picture, "BM not a DICOM file");
    ASSERT_TRUE(saveViewParams(q(picture), 400, 1064));
    EXPECT_EQ(korva::test::readFile(picture), "BM not a DICOM file");
    EXPECT_EQ(korva::test::readFile(dir / "scan.v1.tvp"), "[ViewParam]\nWindowing=400,1064\n");
    ASSERT_TRUE(saveViewParams(q(picture), 350, 40));
    EXPECT_EQ(korva::test::readFile(dir / "scan.v1.tvp"), "[ViewParam]\nWindowing=350,40\n");
    const ViewParams read = loadViewParams(q(picture));
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.width, 350);
    EXPECT_EQ(read.level, 40);
}

TEST_F(ViewParamsFile, TvpNamesReplaceTheExtensionOfTheFileNameOnly) {
    // Each case checks the naming rule: a dot inside a directory name, as in "/d.v2", is not an
    // extension, and of several dots only the last one in the file name counts.
    EXPECT_EQ(viewParamsFileName("/d/image.jpg"), "/d/image.tvp");
    EXPECT_EQ(viewParamsFileName("/d/image"), "/d/image.tvp");
    EXPECT_EQ(viewParamsFileName("/d.v2/image"), "/d.v2/image.tvp");
    EXPECT_EQ(viewParamsFileName("/d/a.b.c"), "/d/a.b.tvp");
}

TEST_F(ViewParamsFile, TvpValuesThatAreNotTwoNumbersAreNotFound) {
    const struct {
        const char* content;
        bool found;
        int width;
        int level;
    } cases[] = {
        {"[ViewParam]\nWindowing=400\n", false, 0, 0},
        {"[ViewParam]\nWindowing=abc,def\n", false, 0, 0},
        {"[ViewParam]\nWindowing=0,0\n", false, 0, 0},
        {"[ViewParam]\nWindowing=\n", false, 0, 0},
        {"[ViewParam]\nWindowing=0,35\n", true, 0, 35},
        {"[viewparam]\nwindowing=-20,7 trailing\n", true, -20, 7},
        {"[Other]\nWindowing=400,40\n", false, 0, 0},
        {"\x01\x02\xff garbage without lines", false, 0, 0},
    };
    const fs::path picture = dir / "image.png";
    // Content "png" is not DICOM, so every case goes through image.tvp, which each iteration
    // rewrites.
    writeAll(picture, "png");
    for (const auto& c : cases) {
        writeAll(dir / "image.tvp", c.content);
        const ViewParams read = loadViewParams(q(picture));
        EXPECT_EQ(read.found, c.found) << c.content;
        EXPECT_EQ(read.width, c.width) << c.content;
        EXPECT_EQ(read.level, c.level) << c.content;
    }
}

TEST_F(ViewParamsFile, NothingIsStoredForAReadOnlyOrMissingFile) {
    EXPECT_FALSE(loadViewParams(q(dir / "missing.dcm")).found);
    // Saving into a directory that does not exist must fail rather than create it.
    EXPECT_FALSE(saveViewParams(q(dir / "no-such-dir" / "x.png"), 400, 40));

    const fs::path image = copyOfSampleCt();
    const std::string before = korva::test::readFile(image);
    fs::permissions(image, fs::perms::owner_read, fs::perm_options::replace);
    // Some accounts, such as the superuser, can open read-only files anyway, and then the test
    // cannot show the failure.
    if (QFile(q(image)).open(QIODevice::ReadWrite))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(saveViewParams(q(image), 400, 40));
    // A failed save must leave the DICOM file byte for byte as it was.
    EXPECT_EQ(korva::test::readFile(image), before);
}

} // namespace
} // namespace tavion
