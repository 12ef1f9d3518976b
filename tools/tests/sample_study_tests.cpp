// Checks the generated sample study with outside readers and checkers (dciodvfy, dcmdump,
// pydicom, DCMTK's decompressors) and that the generator writes the same files on every run.
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using korva::test::runCommand;
using korva::test::TempDir;

namespace {

// These paths come from compile definitions, so the tests read the study where the build placed
// it.
const fs::path kSampleDir = KORVA_SAMPLE_DIR;
const std::string kGenerator = std::string(KORVA_BIN_DIR) + "/korva-sample-study";
const std::string kPython = "/usr/bin/python3";
const std::string kReader = KORVA_SAMPLE_READER;

// The SOP class and transfer syntax UIDs are compared as plain strings with the reader's output.
const std::string kCtStorage = "1.2.840.10008.5.1.4.1.1.2";
const std::string kMrStorage = "1.2.840.10008.5.1.4.1.1.4";
const std::string kUsMultiFrameStorage = "1.2.840.10008.5.1.4.1.1.3.1";
const std::string kScStorage = "1.2.840.10008.5.1.4.1.1.7";
const std::string kExplicitLittle = "1.2.840.10008.1.2.1";
const std::string kRleLossless = "1.2.840.10008.1.2.5";
const std::string kJpegBaseline = "1.2.840.10008.1.2.4.50";
const std::string kJpegLossless = "1.2.840.10008.1.2.4.70";

// What pydicom must report for a file; "-" means the attribute is absent.
struct ExpectedFile {
    // The path relative to the sample directory, always with '/' separators, matching both
    // fileIdsBelow and the DICOMDIR references once their backslashes are turned into '/'.
    std::string fileId;
    std::string sopClass;
    std::string transferSyntax;
    std::string photometric;
    int frames;
    std::string size; // rows x columns
    std::string bits; // allocated/stored/high
    int pixelRepresentation;
    // "0" or "1", or "-" for single-sample images that carry no planar configuration.
    std::string planar;
    std::string patient;
};

// The template is taken by value, so one description serves both the native file and its
// compressed copies, and only the ID and syntax change.
ExpectedFile in(ExpectedFile file, const std::string& fileId, const std::string& syntax) {
    file.fileId = fileId;
    file.transferSyntax = syntax;
    return file;
}

// The number is zero-padded so prefix and digits total 8 characters: ("CT", "CT", 7) gives
// "CT/CT000007". The 16-byte buffer holds those 8 characters plus the terminator.
std::string numbered(const std::string& folder, const std::string& prefix, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%0*d", prefix.c_str(), static_cast<int>(8 - prefix.size()),
                  number);
    return folder + "/" + name;
}

// Built once on first use. There are 45 entries: 24 CT, 6 MR, 2 US, 3 SC, 4 RLE, 2 JPEG and 4
// JPEGLL.
const std::vector<ExpectedFile>& expectedFiles() {
    static const std::vector<ExpectedFile> files = [] {
        const ExpectedFile ct{"",        kCtStorage, "", "MONOCHROME2", 1,
                              "256x256", "16/16/15", 1,  "-",           "KORVA^PHANTOM"};
        const ExpectedFile mr{"",        kMrStorage, "", "MONOCHROME2", 1,
                              "256x256", "16/12/11", 0,  "-",           "KORVA^PHANTOM"};
        // 30 frames is the generator's whole loop of two beats. The planar copy below keeps only 8
        // frames, and its planar field of "1" is the only other difference.
        const ExpectedFile cine{"",  kUsMultiFrameStorage, "", "RGB", 30, "120x160", "8/8/7", 0,
                                "0", "KORVA^ECHO"};
        ExpectedFile planarCine = cine;
        planarCine.frames = 8;
        planarCine.planar = "1";
        const ExpectedFile pattern{"",        kScStorage, "", "MONOCHROME2", 1,
                                   "256x256", "8/8/7",    0,  "-",           "KORVA^CAPTURE"};
        ExpectedFile invertedPattern = pattern;
        invertedPattern.photometric = "MONOCHROME1";
        ExpectedFile palette = pattern;
        palette.photometric = "PALETTE COLOR";
        // After baseline JPEG the cine is expected to report YBR_FULL_422 rather than RGB.
        ExpectedFile lossyCine = cine;
        lossyCine.photometric = "YBR_FULL_422";

        std::vector<ExpectedFile> all;
        for (int i = 1; i <= 24; ++i)
            all.push_back(in(ct, numbered("CT", "CT", i), kExplicitLittle));
        for (int i = 1; i <= 6; ++i)
            all.push_back(in(mr, numbered("MR", "MR", i), kExplicitLittle));
        all.push_back(in(cine, "US/US000001", kExplicitLittle));
        all.push_back(in(planarCine, "US/US000002", kExplicitLittle));
        all.push_back(in(pattern, "SC/SC000001", kExplicitLittle));
        all.push_back(in(invertedPattern, "SC/SC000002", kExplicitLittle));
        all.push_back(in(palette, "SC/SC000003", kExplicitLittle));
        all.push_back(in(ct, "RLE/CT000001", kRleLossless));
        all.push_back(in(mr, "RLE/MR000001", kRleLossless));
        all.push_back(in(cine, "RLE/US000001", kRleLossless));
        all.push_back(in(palette, "RLE/SC000001", kRleLossless));
        all.push_back(in(pattern, "JPEG/SC000001", kJpegBaseline));
        all.push_back(in(lossyCine, "JPEG/US000001", kJpegBaseline));
        for (int i = 1; i <= 4; ++i)
            all.push_back(in(ct, numbered("JPEGLL", "CT", i), kJpegLossless));
        // Sorting by ID lets callers compare this list directly with the sorted directory listing
        // and DICOMDIR references.
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.fileId < b.fileId; });
        return all;
    }();
    return files;
}

std::vector<std::string> expectedFileIds() {
    std::vector<std::string> ids;
    for (const auto& file : expectedFiles())
        ids.push_back(file.fileId);
    return ids;
}

// generic_string gives '/' separators on every platform, so these IDs compare equal to the
// expected ones.
std::vector<std::string> fileIdsBelow(const fs::path& root) {
    std::vector<std::string> ids;
    for (const auto& path : korva::test::dicomFilesBelow(root))
        ids.push_back(fs::relative(path, root).generic_string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// getline drops the '\n' without adding an empty entry for a trailing newline. A '\r' would stay
// part of the line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

using Fields = std::map<std::string, std::string>;

// The reader's "attributes" output: file ID -> key -> value.
std::map<std::string, Fields> readWithPydicom(const std::vector<std::string>& fileIds) {
    std::vector<std::string> argv{kPython, kReader, "attributes", kSampleDir.string()};
    argv.insert(argv.end(), fileIds.begin(), fileIds.end());
    const auto result = runCommand(argv);
    // EXPECT rather than ASSERT, so whatever lines did arrive are still parsed. A file that is
    // missing from them is reported by the caller's count check.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, Fields> files;
    for (const auto& line : lines(result.output)) {
        std::istringstream in(line);
        std::string fileId;
        // Each line is a file ID, then tab-separated key=value fields. The split is at the first
        // '=', so values may contain '='. Fields without '=' are skipped, and a repeated key keeps
        // its last value.
        std::getline(in, fileId, '\t');
        for (std::string field; std::getline(in, field, '\t');) {
            const auto equals = field.find('=');
            if (equals != std::string::npos)
                files[fileId][field.substr(0, equals)] = field.substr(equals + 1);
        }
    }
    return files;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PixelDifference {
    // The −1 defaults remain if the reader's output cannot be parsed, and that failure is also
    // reported by the sscanf check.
    long max = -1;
    double mean = -1;
};

// Compares the decoded pixels of two files, of their first `frames` frames when given.
PixelDifference comparePixels(const fs::path& a, const fs::path& b, int frames = 0) {
    // With frames = 0 no count is passed, and the reader compares whatever it decodes.
    std::vector<std::string> argv{kPython, kReader, "pixels", a.string(), b.string()};
    if (frames > 0)
        argv.push_back(std::to_string(frames));
    const auto result = runCommand(argv);
    PixelDifference difference;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // sscanf returns 2 only when both max and mean were parsed.
    EXPECT_EQ(
        std::sscanf(result.output.c_str(), "max=%ld mean=%lf", &difference.max, &difference.mean),
        2)
        << result.output;
    return difference;
}

class SampleStudy : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs against a study that was never
    // generated.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kSampleDir / "DICOMDIR"))
            << "the sample study was not generated into " << kSampleDir;
    }
};

// Both lists are sorted, so equality means no file is missing, extra or misnamed.
TEST_F(SampleStudy, HoldsExactlyTheExpectedFiles) {
    EXPECT_EQ(fileIdsBelow(kSampleDir), expectedFileIds());
}

TEST_F(SampleStudy, PydicomReadsEveryFileWithItsKeyAttributes) {
    const auto files = readWithPydicom(expectedFileIds());
    for (const auto& expected : expectedFiles()) {
        SCOPED_TRACE(expected.fileId);
        // Fatal here, so the at() calls below never throw for a file the reader did not report.
        ASSERT_EQ(files.count(expected.fileId), 1u);
        const Fields& got = files.at(expected.fileId);
        // The streamed message is evaluated only when the check fails, which is exactly when the
        // "error" key exists.
        EXPECT_EQ(got.count("error"), 0u) << got.at("error");
        EXPECT_EQ(got.at("sop"), expected.sopClass);
        EXPECT_EQ(got.at("ts"), expected.transferSyntax);
        EXPECT_EQ(got.at("photometric"), expected.photometric);
        EXPECT_EQ(got.at("frames"), std::to_string(expected.frames));
        EXPECT_EQ(got.at("size"), expected.size);
        EXPECT_EQ(got.at("bits"), expected.bits);
        EXPECT_EQ(got.at("signed"), std::to_string(expected.pixelRepresentation));
        EXPECT_EQ(got.at("planar"), expected.planar);
        EXPECT_EQ(got.at("patient"), expected.patient);
        EXPECT_EQ(got.at("uids"), "ours");
        if (expected.frames > 1) {
            EXPECT_EQ(got.at("frametime"), "40");
            // (0018,1063) is Frame Time, the element the cine's Frame Increment Pointer names.
            EXPECT_EQ(got.at("increment"), "(0018, 1063)");
        }
        if (expected.photometric == "PALETTE COLOR")
            EXPECT_EQ(got.at("palette"), "256\\0\\16/256");
        if (expected.sopClass == kCtStorage || expected.sopClass == kMrStorage)
            EXPECT_EQ(got.at("window"), "yes");
        // pydicom decodes native and RLE pixel data by itself; JPEG needs plugins it may lack.
        if (expected.transferSyntax == kExplicitLittle || expected.transferSyntax == kRleLossless) {
            // The shape is built as the reader reports decoded arrays: frames first, then rows ×
            // columns, then 3 for RGB. The cine gives "30x120x160x3" and a CT slice "256x256".
            // Planar and interleaved cines both end in x3.
            std::string shape = expected.size;
            if (expected.frames > 1)
                shape = std::to_string(expected.frames) + "x" + shape;
            if (expected.photometric == "RGB")
                shape += "x3";
            EXPECT_EQ(got.at("decoded"), shape);
        }
    }
}

TEST_F(SampleStudy, DciodvfyFindsNoErrors) {
    // The DICOMDIR is checked along with every image file.
    std::vector<std::string> ids = expectedFileIds();
    ids.push_back("DICOMDIR");
    for (const auto& id : ids) {
        const auto result = runCommand({"dciodvfy", (kSampleDir / id).string()});
        // dciodvfy exits with 1 on errors; 127 (not installed) or -1 (killed) means nothing was
        // checked, which an empty output alone would hide.
        EXPECT_EQ(result.exitCode, 0) << id << ": " << result.output;
        // rfind(…, 0) returns 0 only when the line starts with "Error", so warnings and other
        // lines pass.
        for (const auto& line : lines(result.output))
            EXPECT_NE(line.rfind("Error", 0), 0u) << id << ": " << line;
    }
}

TEST_F(SampleStudy, DcmdumpReadsEveryFile) {
    for (const auto& id : expectedFileIds()) {
        const auto result = runCommand({"dcmdump", "-q", (kSampleDir / id).string()});
        EXPECT_EQ(result.exitCode, 0) << id << ": " << result.output;
        // (7fe0,0010) is Pixel Data, so each file must contain its pixel data element.
        EXPECT_NE(result.output.find("(7fe0,0010)"), std::string::npos) << id;
    }
}

TEST_F(SampleStudy, DicomdirReferencesEveryFileOnce) {
    const auto result = runCommand({"dcmdump", "-q", (kSampleDir / "DICOMDIR").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> referenced;
    std::map<std::string, int> records;
    for (const auto& line : lines(result.output)) {
        // dcmdump shows values between brackets, so lines without both brackets carry no value and
        // are skipped.
        const auto open = line.find('[');
        const auto close = line.find(']');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::string value = line.substr(open + 1, close - open - 1);
        if (line.find("(0004,1500)") != std::string::npos) {
            // (0004,1500) is the Referenced File ID, whose components are joined by backslashes:
            // "CT\CT000001" becomes "CT/CT000001".
            std::replace(value.begin(), value.end(), '\\', '/');
            referenced.push_back(value);
        } else if (line.find("(0004,1430)") != std::string::npos) {
            ++records[value];
        }
    }
    // The DICOMDIR lists files in record order, so the references are sorted before comparing.
    std::sort(referenced.begin(), referenced.end());
    EXPECT_EQ(referenced, expectedFileIds());
    // Three patients match the three patient names in the expected files: phantom, echo and
    // capture.
    EXPECT_EQ(records["PATIENT"], 3);
    EXPECT_EQ(records["STUDY"], 4);
    // Each compressed copy lives in a series of its own: 6 native and 6 copy series.
    EXPECT_EQ(records["SERIES"], 12);
}

TEST_F(SampleStudy, CtSlicesAreStackedAlongTheHeadInHounsfieldUnits) {
    std::vector<std::string> ids;
    for (int i = 1; i <= 24; ++i)
        ids.push_back(numbered("CT", "CT", i));
    const auto files = readWithPydicom(ids);
    // Only consecutive differences are checked, so the first slice's z may be anything. Each
    // following slice must lie 5 mm further on.
    double previousZ = 0.0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(files.at(ids[i]).at("position").c_str(), "%lf\\%lf\\%lf", &x, &y, &z),
                  3)
            << ids[i];
        EXPECT_DOUBLE_EQ(x, -114.75);
        EXPECT_DOUBLE_EQ(y, -114.75);
        if (i > 0)
            EXPECT_DOUBLE_EQ(z - previousZ, 5.0) << ids[i];
        previousZ = z;
    }

    // Middle slice: brain at the centre, air beside the head, the skull behind the brain and
    // the padding outside the reconstruction circle.
    const auto result =
        runCommand({kPython, kReader, "hounsfield", (kSampleDir / "CT/CT000012").string(),
                    "128,128", "128,5", "222,128", "0,0"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    int stored[4];
    double hu[4];
    // The reader prints one stored:HU pair per requested point, in the order the points were
    // given.
    ASSERT_EQ(std::sscanf(result.output.c_str(), "%d:%lf %d:%lf %d:%lf %d:%lf", &stored[0], &hu[0],
                          &stored[1], &hu[1], &stored[2], &hu[2], &stored[3], &hu[3]),
              8)
        << result.output;
    EXPECT_NEAR(hu[0], 40, 10);
    EXPECT_NEAR(hu[1], -1000, 10);
    EXPECT_GT(hu[2], 1000);
    // −2000 stored becomes −3024 HU after the −1024 intercept.
    EXPECT_EQ(stored[3], -2000);
    EXPECT_EQ(hu[3], -3024);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hu[i], stored[i] - 1024) << "rescale intercept -1024, slope 1";
}

struct CompressedCopy {
    std::string copy;
    std::string source;
    std::string decompressor;
    bool lossless;
};

// GoogleTest uses this to name a parameter in its output, showing the copy's ID instead of raw
// struct bytes.
void PrintTo(const CompressedCopy& c, std::ostream* os) {
    *os << c.copy;
}

class CompressedCopies : public testing::TestWithParam<CompressedCopy> {};

TEST_P(CompressedCopies, DecompressToTheirSource) {
    const CompressedCopy& c = GetParam();
    TempDir temp("korva-sample-copy");
    const fs::path decompressed = temp / "decompressed.dcm";
    // Both DCMTK tools take the input file then the output file, and the output goes into the
    // temporary directory.
    const auto result =
        runCommand({c.decompressor, (kSampleDir / c.copy).string(), decompressed.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const PixelDifference difference = comparePixels(kSampleDir / c.source, decompressed);
    // In the lossy branch, a mean ≥ 0 also catches the −1 left when the reader's output could not
    // be parsed.
    if (c.lossless) {
        EXPECT_EQ(difference.max, 0);
    } else {
        // Quality 90 keeps the image: small errors on average, bounded ones at sharp edges.
        EXPECT_GE(difference.mean, 0.0);
        // Both limits are on 8-bit values, so they bound the error per sample.
        EXPECT_LT(difference.mean, 4.0);
        EXPECT_LT(difference.max, 128);
    }
    // Comparing the source with the still-compressed copy makes the reader decode the RLE itself,
    // without dcmdrle's help.
    if (c.decompressor == "dcmdrle") {
        // A second, independent RLE decoder must agree.
        EXPECT_EQ(comparePixels(kSampleDir / c.source, kSampleDir / c.copy).max, 0);
    }
}

// Each copy is paired with the native file it was made from. JPEGLL CT000001 and CT000004
// correspond to CT000011 and CT000014.
INSTANTIATE_TEST_SUITE_P(
    SampleStudy, CompressedCopies,
    testing::Values(CompressedCopy{"RLE/CT000001", "CT/CT000011", "dcmdrle", true},
                    CompressedCopy{"RLE/MR000001", "MR/MR000003", "dcmdrle", true},
                    CompressedCopy{"RLE/US000001", "US/US000001", "dcmdrle", true},
                    CompressedCopy{"RLE/SC000001", "SC/SC000003", "dcmdrle", true},
                    CompressedCopy{"JPEGLL/CT000001", "CT/CT000011", "dcmdjpeg", true},
                    CompressedCopy{"JPEGLL/CT000004", "CT/CT000014", "dcmdjpeg", true},
                    CompressedCopy{"JPEG/SC000001", "SC/SC000001", "dcmdjpeg", false},
                    CompressedCopy{"JPEG/US000001", "US/US000001", "dcmdjpeg", false}));

TEST_F(SampleStudy, ColourByPlaneCineShowsTheFirstFramesOfTheLoop) {
    // US000002 holds only 8 frames, so the comparison stops there. A maximum of 0 means the planar
    // layout decodes to the same pixels as the interleaved one.
    EXPECT_EQ(comparePixels(kSampleDir / "US/US000001", kSampleDir / "US/US000002", 8).max, 0);
}

TEST(SampleStudyGenerator, WritesIdenticalFilesOnEveryRun) {
    ASSERT_TRUE(fs::exists(kSampleDir / "DICOMDIR"));
    TempDir temp("korva-sample-again");
    const fs::path again = temp / "study";
    // A fresh run into a temporary directory. Byte-for-byte equality with the stored study,
    // DICOMDIR included, requires that nothing in the output varies between runs.
    const auto result = runCommand({kGenerator, again.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto ids = fileIdsBelow(again);
    EXPECT_EQ(ids, fileIdsBelow(kSampleDir));
    ids.push_back("DICOMDIR");
    // The bool is checked rather than the two strings, so a mismatch does not print whole files.
    for (const auto& id : ids)
        EXPECT_TRUE(readFile(again / id) == readFile(kSampleDir / id)) << id << " differs";
}

TEST(SampleStudyGenerator, FailsWithAMessageWhenItCannotWrite) {
    TempDir temp("korva-sample-bad");
    const fs::path blocker = temp / "a-file";
    // A regular file stands where the study directory is expected, so writing to it, or to a path
    // below it, must fail.
    std::ofstream(blocker) << "not a directory";
    struct Case {
        std::vector<std::string> argv;
        int exitCode;
        std::string message;
    };
    // A wrong argument count exits with 2 and a usage line. A write failure exits with 1 and a
    // message prefixed with the program name.
    const std::vector<Case> cases{
        {{kGenerator}, 2, "usage:"},
        {{kGenerator, "one", "two"}, 2, "usage:"},
        {{kGenerator, blocker.string()}, 1, "korva-sample-study:"},
        {{kGenerator, (blocker / "below").string()}, 1, "korva-sample-study:"},
    };
    for (const auto& c : cases) {
        const auto result = runCommand(c.argv);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
}

} // namespace
