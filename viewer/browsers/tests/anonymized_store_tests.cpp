// Anonymised copies of the sample study as pydicom reads them, and as Orthanc receives them
// from storeFile; what storeFile sends when the copy cannot be made or the peer is gone.
#include "viewer/browsers/storefile.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tavion::test {
namespace {

// Tests anonymizeFile and storeFile on the sample study files. Each copy is checked by an embedded
// pydicom and numpy script run through python3: the new name and ID, every other element
// unchanged, and the pixel data either untouched or zeroed inside the clipped rectangle.
// WithOwnTmpdir points TMPDIR at a fresh directory, so any copy left behind shows up as a file
// count above zero. The store tests start an Orthanc server, send each sample, fetch the received
// instance back over HTTP for the same check, and delete it so the next file starts from an empty
// server.
constexpr const char* kNewName = "ANON^SAMPLE";
constexpr const char* kNewId = "ANON-S";
// Reaches beyond the top and left edges of every sample image.
constexpr DarkenRect kRect{-3, -7, 40, 25};

// Compares a copy with its source as pydicom reads both: the new name and ID, every other
// element unchanged, and the pixel data either as it was or with the clipped rectangle set to
// 0 on every frame (computed here with numpy, apart from the code under test).
constexpr const char* kCheckCopy = R"(
import sys, pydicom, numpy as np
source, copy = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])
left, top, right, bottom = map(int, sys.argv[3:7])
darkens = sys.argv[7] == "1"
assert str(copy.PatientName) == "ANON^SAMPLE", copy.PatientName
assert copy.PatientID == "ANON-S", copy.PatientID
for element in source:
    if element.keyword not in ("PatientName", "PatientID", "PixelData"):
        assert copy[element.tag].value == element.value, element.keyword
expected = source.PixelData
if darkens:
    kind = np.uint8 if source.BitsAllocated == 8 else np.dtype("<u2")
    frames = int(getattr(source, "NumberOfFrames", 1))
    count = frames * source.Rows * source.Columns
    pixels = np.frombuffer(source.PixelData, kind, count).reshape(
        frames, source.Rows, source.Columns).copy()
    pixels[:, max(top, 0):max(bottom, 0), max(left, 0):max(right, 0)] = 0
    expected = pixels.tobytes() + source.PixelData[pixels.nbytes:]
    assert expected != source.PixelData, "the rectangle darkens nothing"
if copy.PixelData != expected:
    sys.exit("the pixel data differs")
)";

std::vector<char> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty vector.
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void expectCopyOf(const fs::path& source, const fs::path& copy, bool darkens)
{
    // The rectangle goes to the script as plain integers, which clamps negative edges to 0, so
    // kRect's negative top and left start the zeroed block at row and column 0 of every frame.
    const auto checked = korva::test::runCommand(
        {"/usr/bin/python3", "-c", kCheckCopy, source.string(), copy.string(),
         std::to_string(kRect.left), std::to_string(kRect.top), std::to_string(kRect.right),
         std::to_string(kRect.bottom), darkens ? "1" : "0"});
    // On failure the script's own output, such as the failing element's keyword, is printed with
    // the expectation.
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

struct SampleFile {
    const char* name;
    const char* fileId;
    bool darkens;
};

// Makes gtest print the parameter as its file ID in failure messages.
void PrintTo(const SampleFile& file, std::ostream* out)
{
    *out << file.fileId;
}

// darkens tells the check whether the copy's pixel data must be zeroed inside the rectangle. With
// false, the copy's pixel data must match the source byte for byte.
const SampleFile sampleFiles[] = {
    {"Ct16Bit", "CT/CT000003", true},
    {"Mr16Bit", "MR/MR000002", true},
    {"Capture8Bit", "SC/SC000001", true},
    {"Monochrome1", "SC/SC000002", false},
    {"Palette", "SC/SC000003", false},
    {"RgbCine", "US/US000002", false},
    {"RleCt", "RLE/CT000001", false},
    {"JpegCapture", "JPEG/SC000001", false},
    {"JpegLosslessCt", "JPEGLL/CT000002", false},
};

// Each test's copies land in a temporary directory of its own, so leftovers show.
class WithOwnTmpdir {
public:
    WithOwnTmpdir()
    {
        // The previous TMPDIR is kept so the destructor can restore it, or unset it when there was
        // none.
        if (const char* old = std::getenv("TMPDIR"))
            saved_ = old;
        setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    ~WithOwnTmpdir()
    {
        saved_ ? setenv("TMPDIR", saved_->c_str(), 1) : unsetenv("TMPDIR");
    }
    std::size_t files() const
    {
        // Counts the entries directly inside the directory, not in its subdirectories.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()),
                                                      fs::directory_iterator()));
    }

private:
    // dir_ is constructed before the constructor body runs, so its path already exists when TMPDIR
    // is pointed at it.
    korva::test::TempDir dir_{"korva-anon-tmp"};
    std::optional<std::string> saved_;
};

class SampleCopy : public ::testing::TestWithParam<SampleFile> {};

TEST_P(SampleCopy, PydicomReadsTheCopyWithItsNewIdentityAndExactPixels)
{
    const fs::path source = korva::test::sampleStudyDir() / GetParam().fileId;
    ASSERT_TRUE(fs::exists(source)) << source;
    // The source's bytes are taken before and compared after, so any write to the source fails the
    // test.
    const auto before = bytesOf(source);
    WithOwnTmpdir tmp;
    {
        const AnonymizedCopy copy = anonymizeFile(QString::fromStdString(source.string()),
                                                  kNewId, kNewName, kRect);
        ASSERT_TRUE(copy);
        expectCopyOf(source, copy.path(), GetParam().darkens);
    }
    EXPECT_EQ(bytesOf(source), before) << "the source changed";
    EXPECT_EQ(tmp.files(), 0u);
}

// Test instances are named after each sample's name field.
INSTANTIATE_TEST_SUITE_P(SampleStudy, SampleCopy, ::testing::ValuesIn(sampleFiles),
                         [](const auto& info) { return std::string(info.param.name); });

DicomStoreChoice anonymizingChoiceFor(int port)
{
    DicomStoreChoice choice;
    choice.ownTitle = "TAVION";
    choice.calledTitle = "ORTHANC";
    choice.host = "127.0.0.1";
    choice.port = port;
    choice.anonymize = true;
    choice.darken = true;
    choice.newName = kNewName;
    choice.newId = kNewId;
    choice.rect = kRect;
    return choice;
}

// The instance identifiers Orthanc holds, from its JSON list.
std::vector<std::string> instancesOf(korva::test::OrthancServer& orthanc)
{
    // The JSON list is read by collecting every quoted string, so ["a","b"] gives "a" and "b";
    // this relies on the list holding nothing but quoted IDs.
    const auto listed = orthanc.get("/instances");
    EXPECT_EQ(listed.status, 200);
    std::vector<std::string> ids;
    for (std::size_t quote = listed.body.find('"'); quote != std::string::npos;) {
        const std::size_t end = listed.body.find('"', quote + 1);
        ids.push_back(listed.body.substr(quote + 1, end - quote - 1));
        quote = listed.body.find('"', end + 1);
    }
    return ids;
}

TEST(AnonymizedStore, OrthancReceivesEachAnonymizedCopyAndNoCopyStaysBehind)
{
    korva::test::OrthancServer orthanc;
    ASSERT_TRUE(orthanc.running());
    WithOwnTmpdir tmp;
    const DicomStoreChoice choice = anonymizingChoiceFor(orthanc.dicomPort());
    for (const SampleFile& file : sampleFiles) {
        SCOPED_TRACE(file.fileId);
        const fs::path source = korva::test::sampleStudyDir() / file.fileId;
        // The server must hold nothing before each file, which the DELETE at the end of each pass
        // keeps true.
        ASSERT_EQ(instancesOf(orthanc).size(), 0u);
        ASSERT_EQ(storeFile(choice, QString::fromStdString(source.string())),
                  StoreResult::Stored);
        // Checks that no anonymised copy remains after storeFile returns.
        EXPECT_EQ(tmp.files(), 0u);

        const auto ids = instancesOf(orthanc);
        ASSERT_EQ(ids.size(), 1u);
        korva::test::TempDir dir("korva-anon-received");
        const auto received = orthanc.get("/instances/" + ids[0] + "/file");
        ASSERT_EQ(received.status, 200);
        // The received body is written to a file so the same pydicom check can read it.
        std::ofstream(dir / "received.dcm", std::ios::binary) << received.body;
        expectCopyOf(source, dir / "received.dcm", file.darkens);
        ASSERT_EQ(korva::test::httpRequest(orthanc.httpPort(), "DELETE", "/instances/" + ids[0])
                      .status,
                  200);
    }
}

TEST(AnonymizedStore, NothingIsSentWithoutACopyAndACopyGoesWhateverThePeerSays)
{
    korva::test::OrthancServer orthanc;
    ASSERT_TRUE(orthanc.running());
    korva::test::TempDir dir("korva-anon-failure");
    WithOwnTmpdir tmp;
    const fs::path source = korva::test::sampleStudyDir() / "CT/CT000001";

    // A file with no data set makes anonymizeFile fail.
    std::ofstream(dir / "not-dicom.dcm") << "no data set here";
    EXPECT_EQ(storeFile(anonymizingChoiceFor(orthanc.dicomPort()),
                        QString::fromStdString((dir / "not-dicom.dcm").string())),
              StoreResult::NotAnonymized);
    // A path that was never created must fail the same way.
    EXPECT_EQ(storeFile(anonymizingChoiceFor(orthanc.dicomPort()),
                        QString::fromStdString((dir / "missing.dcm").string())),
              StoreResult::NotAnonymized);
    // Neither failed case may reach the server.
    EXPECT_TRUE(instancesOf(orthanc).empty()) << "neither the original nor anything else";

    // Used as a peer that cannot be reached, so the copy is made but the store fails.
    const int closedPort = korva::test::freeLoopbackPort();
    EXPECT_EQ(storeFile(anonymizingChoiceFor(closedPort), QString::fromStdString(source.string())),
              StoreResult::Refused);
    // The copy must be gone even though the store failed.
    EXPECT_EQ(tmp.files(), 0u) << "the copy of a failed store is removed too";

    // Without anonymisation the file itself travels, with its own identity.
    DicomStoreChoice plain = anonymizingChoiceFor(orthanc.dicomPort());
    plain.anonymize = false;
    ASSERT_EQ(storeFile(plain, QString::fromStdString(source.string())), StoreResult::Stored);
    const auto ids = instancesOf(orthanc);
    ASSERT_EQ(ids.size(), 1u);
    const auto tags = orthanc.get("/instances/" + ids[0] + "/simplified-tags");
    // The sample's own patient name in the received tags shows the file went without being
    // anonymised.
    EXPECT_NE(tags.body.find("\"KORVA^PHANTOM\""), std::string::npos) << tags.body;
}

} // namespace
} // namespace tavion::test
