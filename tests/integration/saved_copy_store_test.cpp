// A sample file changed with Morvel32 and saved as a modified copy (option 0) is sent by
// Ostrel32 to DCMTK's storescp, and arrives with the change and everything else as it was,
// pixel data included, native and encapsulated alike.
#include "contracts/morvel32.h"
#include "contracts/ostrel32.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* ownTitle = "TAVION";
constexpr const char* scpTitle = "STORESCP";
// Odd in length, so that the saved value needs padding where the original had none.
const std::string newPatientName = "Resent^By^Korva";

struct TreeCloser {
    void operator()(DCT_Node* root) const { dcCloseDataSet(root); }
};
using Tree = std::unique_ptr<DCT_Node, TreeCloser>;

// A file as dcmdump prints it in full, element by element, with the Patient's Name line apart.
struct Listing {
    std::string transferSyntaxLine;
    std::string patientNameLine;
    std::vector<std::string> otherDataSetLines; // without the meta header and comments
};

bool startsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

Listing listingOf(const fs::path& file) {
    const auto result = korva::test::runCommand({"dcmdump", "+L", "-Un", file.string()}, 60s);
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 2000);
    Listing listing;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (startsWith(line, "(0002,0010)"))
            listing.transferSyntaxLine = line;
        else if (startsWith(line, "(0010,0010)"))
            listing.patientNameLine = line;
        else if (!line.empty() && line[0] != '#' && !startsWith(line, "(0002,"))
            listing.otherDataSetLines.push_back(line);
    }
    return listing;
}

// Fails naming the first line that differs, not with a listing of hundreds of kilobytes.
void expectSameLines(const std::vector<std::string>& received,
                     const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < std::max(received.size(), expected.size()); ++i) {
        const std::string got = i < received.size() ? received[i] : "(end)";
        const std::string want = i < expected.size() ? expected[i] : "(end)";
        if (got != want) {
            ADD_FAILURE() << "data sets differ at line " << i + 1
                          << "\n received: " << got.substr(0, 160)
                          << "\n expected: " << want.substr(0, 160);
            return;
        }
    }
}

struct SampleFile {
    const char* name;
    const char* fileId; // below the sample study
};

void PrintTo(const SampleFile& file, std::ostream* out) {
    *out << file.fileId;
}

class SavedCopy : public ::testing::TestWithParam<SampleFile> {};

TEST_P(SavedCopy, ArrivesAtStorescpWithItsChangeAndItsPixelDataUntouched) {
    const fs::path source = korva::test::sampleStudyDir() / GetParam().fileId;
    ASSERT_TRUE(fs::exists(source)) << source;
    korva::test::TempDir dir("korva-saved-copy");

    const fs::path copy = dir / "copy.dcm";
    {
        Tree root(dcOpenDataSetFile(source.c_str(), dcOpenEverything));
        ASSERT_TRUE(root);
        DCT_Node* patientName = root->FindNode(dcPatientName);
        ASSERT_TRUE(patientName);
        std::string value = newPatientName;
        ASSERT_TRUE(patientName->SetValue(value.data(), static_cast<unsigned>(value.size())));
        ASSERT_TRUE(root->SaveDataSetAs(copy.c_str(), dcSaveModifiedCopy));
    }

    const fs::path received = dir / "received";
    fs::create_directory(received);
    const int port = korva::test::freeLoopbackPort();
    // +xa: storescp takes the compressed syntaxes too, so the copy travels as it was saved.
    korva::test::ChildProcess storescp(
        {"storescp", "-aet", scpTitle, "+xa", "-od", received.string(), std::to_string(port)},
        (dir / "storescp.log").string());
    ASSERT_TRUE(korva::test::waitForPort(port));
    ASSERT_NE(kvDcmStore(ownTitle, scpTitle, "127.0.0.1", port, copy.c_str()), 0);
    storescp.stop();

    const auto arrived = korva::test::dicomFilesBelow(received);
    ASSERT_EQ(arrived.size(), 1u);
    const Listing got = listingOf(arrived[0]);
    const Listing original = listingOf(source);
    EXPECT_NE(got.patientNameLine.find("[" + newPatientName + "]"), std::string::npos)
        << got.patientNameLine;
    ASSERT_NE(original.transferSyntaxLine, "");
    EXPECT_EQ(got.transferSyntaxLine, original.transferSyntaxLine);
    // The comparison below covers the pixels only if the listing shows them.
    ASSERT_TRUE(
        std::any_of(original.otherDataSetLines.begin(), original.otherDataSetLines.end(),
                    [](const std::string& line) { return startsWith(line, "(7fe0,0010)"); }));
    expectSameLines(got.otherDataSetLines, original.otherDataSetLines);
}

const SampleFile sampleFiles[] = {
    {"NativeCt", "CT/CT000012"},
    {"RleCt", "RLE/CT000001"},
    {"JpegBaselineCapture", "JPEG/SC000001"},
};

INSTANTIATE_TEST_SUITE_P(SampleStudy, SavedCopy, ::testing::ValuesIn(sampleFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
