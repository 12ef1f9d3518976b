// Objects sent by storescu in each accepted transfer syntax arrive as valid DICOM files
// named after their class and instance, in the syntax the file rule gives.
#include "providerharness.h"

#include <gtest/gtest.h>

namespace nimbre::test {
namespace {

// Two of the uncompressed inputs are expected to be stored in this syntax too, so three rows of
// the table share it as their stored syntax.
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

// Describes one parameter row: how to turn the generated fixture into the wanted syntax, what
// storescu proposes for it, and the transfer syntax the written file must carry.
struct SyntaxCase {
    const char* name;
    int bits;                         // 8: secondary capture (JPEG Baseline), else CT
    std::vector<std::string> convert; // tool and options turning the fixture into the syntax
    const char* storescuOption;       // what storescu proposes
    const char* storedSyntax;         // transfer syntax of the written file
};

// Only the JPEG and RLE rows keep their own syntax in the stored file; ExplicitLittle,
// ImplicitLittle and ExplicitBig all expect the explicit little endian file, e.g. ExplicitBig
// sends with -xb but expects 1.2.840.10008.1.2.1.
const SyntaxCase kSyntaxCases[] = {
    {"ExplicitLittle", 12, {}, "-xe", kExplicitLittle},
    {"ImplicitLittle", 12, {"dcmconv", "+ti"}, "-xi", kExplicitLittle},
    {"ExplicitBig", 12, {"dcmconv", "+tb"}, "-xb", kExplicitLittle},
    {"JpegLossless", 12, {"dcmcjpeg", "+e1"}, "-xs", "1.2.840.10008.1.2.4.70"},
    {"JpegBaseline", 8, {"dcmcjpeg", "+eb", "+un"}, "-xy", "1.2.840.10008.1.2.4.50"},
    {"Rle", 12, {"dcmcrle"}, "-xr", "1.2.840.10008.1.2.5"},
};

// Gives gtest the case name to print for a failing parameter instead of a byte dump of the struct.
void PrintTo(const SyntaxCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(StoredSyntax, ArrivesNamedValidAndInTheSyntaxOfTheFileRule) {
    const SyntaxCase& c = GetParam();
    korva::test::TempDir work("nimbre-fixture");
    const std::string root = "1.2.999.5.71.3.9.6.7";
    // The expected names further down assume makeImages numbers the two instances root.4.1 and
    // root.4.2 and uses 8 bits only for the secondary capture fixture.
    auto images = makeImages(work / "plain", 2, 64, root, c.bits);
    ASSERT_EQ(images.size(), 2u);
    // The port is appended only after RunningProvider has started, and both files follow it, so a
    // single storescu run sends them.
    std::vector<std::string> send = {"storescu", c.storescuOption, "127.0.0.1"};
    RunningProvider provider;
    send.push_back(std::to_string(provider.port()));
    for (size_t i = 0; i < images.size(); ++i) {
        fs::path sent = images[i];
        // An empty convert list, as for ExplicitLittle, sends the plain fixture unchanged.
        if (!c.convert.empty()) {
            sent = work / ("converted" + std::to_string(i) + ".dcm");
            std::vector<std::string> argv = c.convert;
            argv.push_back(images[i].string());
            argv.push_back(sent.string());
            // The tool runs as tool, options, input, output, e.g. dcmconv +ti plain/x.dcm
            // converted0.dcm; a nonzero exit stops the case before anything is sent.
            auto converted = tool(argv);
            ASSERT_EQ(converted.exitCode, 0) << converted.output;
        }
        send.push_back(sent.string());
    }
    auto sent = tool(send);
    ASSERT_EQ(sent.exitCode, 0) << sent.output << provider.log.text();
    // Waiting for the close line makes sure both files are written before the destination is
    // listed.
    ASSERT_TRUE(provider.log.waitFor("***** Connection closed\n"));

    // Only the JpegBaseline row has 8 bits, so it alone expects SC. names and every other row
    // expects CT.
    const std::string prefix = c.bits == 8 ? "SC." : "CT.";
    std::vector<fs::path> expected;
    for (int n = 1; n <= 2; ++n)
        expected.push_back(provider.destination() /
                           (prefix + root + ".4." + std::to_string(n) + ".dcm"));
    // The whole vector is compared, so an extra, missing or differently named file fails the case.
    EXPECT_EQ(provider.receivedFiles(), expected) << provider.log.text();
    for (const fs::path& file : expected) {
        const std::string meta = dump(file);
        // Bracketing the UID keeps a longer UID that merely starts with the expected one from
        // matching.
        EXPECT_NE(meta.find(std::string("[") + c.storedSyntax + "]"), std::string::npos) << meta;
        EXPECT_NE(meta.find("[1.2.999.5.71.3.0.3.3.1]"), std::string::npos) << meta;
        EXPECT_NE(meta.find("[KORVA_DCMTK_331]"), std::string::npos) << meta;
        // Only the word Error in the verifier's output fails the file; other findings are
        // tolerated.
        auto verified = tool({"dciodvfy", file.string()});
        EXPECT_EQ(verified.output.find("Error"), std::string::npos) << verified.output;
        auto full = tool({"dcmdump", "-q", file.string()});
        EXPECT_EQ(full.exitCode, 0) << full.output;
    }
    const std::string log = provider.log.text();
    // The receiving line is checked only for the first file, with its full destination path.
    EXPECT_NE(log.find("** Receiving image in file: " + expected[0].string() + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("]\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AllSyntaxes, StoredSyntax, ::testing::ValuesIn(kSyntaxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredPixels, UncompressedPixelDataArrivesUnchanged) {
    korva::test::TempDir work("nimbre-fixture");
    auto images = makeImages(work.path(), 1, 128);
    ASSERT_EQ(images.size(), 1u);
    // The implicit copy is sent with -xi and, by the table above, stored as explicit little
    // endian, so this checks that pixel data survives the change of syntax.
    auto implicitCopy = tool({"dcmconv", "+ti", images[0].string(), (work / "i.dcm").string()});
    ASSERT_EQ(implicitCopy.exitCode, 0);
    RunningProvider provider;
    auto sent = tool({"storescu", "-xi", "127.0.0.1", std::to_string(provider.port()),
                      (work / "i.dcm").string()});
    ASSERT_EQ(sent.exitCode, 0) << sent.output;
    ASSERT_TRUE(provider.log.waitFor("***** Connection closed\n"));
    auto files = provider.receivedFiles();
    ASSERT_EQ(files.size(), 1u);
    // pydicom compares decoded elements rather than file bytes, because the file meta and encoding
    // of the two files differ.
    auto compared = korva::test::runCommand(
        {"/usr/bin/python3", "-c",
         "import sys, pydicom\n"
         "a = pydicom.dcmread(sys.argv[1]); b = pydicom.dcmread(sys.argv[2])\n"
         "sys.exit(0 if a.PixelData == b.PixelData and a.PatientName == b.PatientName else 1)\n",
         images[0].string(), files[0].string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
}

} // namespace
} // namespace nimbre::test
