/*
 * Tests the source names of the distribution table and tests buildDistribution. A full build must
 * expand every compressed file back, through platform::LzFile, to the content that was written. A
 * build missing one program file and the setup program must name both in errors, yet still
 * compress the remaining files.
 */
#include "tools/distribution/distributionbuilder.h"

#include "platform/lzexpand.h"
#include "setup/distributiontable.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace distribution {
namespace {

using korva::test::TempDir;

TEST(DistributionTable, SourceNameReplacesTheLastCharacterOfTheExtension) {
    // Only the last dot counts. With no extension, or an empty one after the dot, '_' is appended
    // instead of replacing a character.
    const std::pair<const char*, const char*> cases[] = {
        {"TAVION32.EXE", "TAVION32.EX_"}, {"libgravon32.so", "libgravon32.s_"},
        {"tavion32.html", "tavion32.htm_"}, {"tavion32", "tavion32_"},
        {"lib.v2.so", "lib.v2.s_"},         {"odd.", "odd._"},
    };
    for (const auto& [installed, source] : cases)
        EXPECT_EQ(setup::sourceName(installed), source) << installed;
}

TEST(DistributionBuilder, WritesEveryFileCompressedUnderItsSourceNameAndSetupBeside) {
    TempDir programs{"korva-programs"}, out{"korva-distribution"};
    for (const auto& file : setup::kDistributionFiles)
        std::ofstream(programs / std::string(file.installedName)) << "content of " << file.installedName;
    std::ofstream(programs / "setup") << "installer";
    std::string errors;
    // The output is a "dist" subdirectory that does not exist yet, so the builder must create it.
    ASSERT_TRUE(buildDistribution(programs.path().string(), (out / "dist").string(),
                                  (programs / "setup").string(), errors))
        << errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "dist" / "setup"));
    for (const auto& file : setup::kDistributionFiles) {
        std::string expected = "content of " + std::string(file.installedName);
        platform::LzFile packed;
        ASSERT_TRUE(packed.open((out / "dist" / setup::sourceName(file.installedName)).string()))
            << file.installedName;
        // The buffer is one byte larger than expected, so an expansion that runs too long shows up
        // as a mismatch; a negative read result leaves the string empty.
        std::string content(expected.size() + 1, '\0');
        content.resize(std::size_t(std::max(0L, packed.read(content.data(), content.size()))));
        EXPECT_EQ(content, expected);
    }
}

TEST(DistributionBuilder, NamesEveryMissingFile) {
    TempDir programs{"korva-programs"}, out{"korva-distribution"};
    for (const auto& file : setup::kDistributionFiles)
        if (file.installedName != "libcalder32.so")
            std::ofstream(programs / std::string(file.installedName)) << "x";
    std::string errors;
    EXPECT_FALSE(buildDistribution(programs.path().string(), out.path().string(),
                                   (programs / "no-setup").string(), errors));
    EXPECT_NE(errors.find("libcalder32.so"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no-setup"), std::string::npos) << errors;
    // The missing source leaves no compressed file behind, while another entry is still written.
    EXPECT_FALSE(std::filesystem::exists(out / "libcalder32.s_"));
    EXPECT_TRUE(std::filesystem::exists(out / "libgravon32.s_"));
}

} // namespace
} // namespace distribution
