/*
 * Round-trips a set of contents through szddCompressFile and checks that both the msexpand command
 * and platform::LzFile give each one back byte for byte. It also checks that a long run of one
 * byte shrinks to under an eighth of its size, and that a failed compression leaves no target
 * file.
 */
#include "tools/distribution/szdd_writer.h"

#include "platform/lzexpand.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace distribution {
namespace {

using korva::test::readFile;
using korva::test::TempDir;
using korva::test::writeFile;

// The same seed always gives the same bytes, so a failing case can be repeated.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Contents that lead the compressor into its corners: nothing, single bytes, runs that overlap
// their own reference, references across the 4096-byte window, matches ending at the last byte.
std::vector<std::pair<std::string, std::string>> contents() {
    std::string text;
    std::mt19937 random(7);
    // About 2 MiB of short repetitive lines with random bytes between them gives matches of many
    // lengths and distances.
    while (text.size() < 2 * 1024 * 1024)
        text += "Series " + std::to_string(random() % 50) + " image " +
                std::to_string(random() % 400) + "\r\n" + randomBytes(random() % 40, random());
    std::string farRepeat = randomBytes(4070, 1);
    // The 100-byte copy starts 4070 bytes after its source, just inside the compressor's limit of
    // 4078. The final 4096-byte copy starts more than 9000 bytes after its source.
    farRepeat += farRepeat.substr(0, 100) + randomBytes(5000, 2) + farRepeat.substr(0, 4096);
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"spaces the window starts with", std::string(40, ' ')},
        {"a long run", std::string(100000, 'z')},
        {"random", randomBytes(4097, 3)},
        {"repeat at the far end of the window", farRepeat},
        {"text of several megabytes", text},
        {"ends inside a match", "abcabcabcabcabcab"},
    };
}

TEST(SzddWriter, MsexpandAndOurExpanderGiveBackTheSource) {
    TempDir dir{"korva-szdd"};
    for (const auto& [what, content] : contents()) {
        SCOPED_TRACE(what);
        writeFile(dir / "source", content);
        ASSERT_TRUE(szddCompressFile((dir / "source").string(), (dir / "packed").string()));
        // msexpand reads the packed file on standard input and writes standard output; the single
        // quotes keep the paths intact for sh.
        auto result = korva::test::runCommand(
            {"sh", "-c", "msexpand < '" + (dir / "packed").string() + "' > '" +
                             (dir / "expanded").string() + "'"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // Comparing inside EXPECT_TRUE means a failure does not print both multi-megabyte strings.
        EXPECT_TRUE(readFile(dir / "expanded") == content);

        platform::LzFile file;
        ASSERT_TRUE(file.open((dir / "packed").string()));
        EXPECT_EQ(file.expandedSize(), content.size());
        // One byte more than the content is offered, and read must still return exactly
        // content.size().
        std::string expanded(content.size() + 1, '\0');
        EXPECT_EQ(file.read(expanded.data(), expanded.size()), long(content.size()));
        expanded.resize(content.size());
        EXPECT_TRUE(expanded == content);
    }
}

TEST(SzddWriter, CompressesRepetitiveContent) {
    std::string content(100000, 'z');
    // About 5556 references of 18 bytes, two bytes each, plus one flag byte per eight items come
    // to roughly 11800 bytes, under the limit of 12500.
    EXPECT_LT(szddCompress(content).size(), content.size() / 8);
}

TEST(SzddWriter, FailsWithoutLeavingATarget) {
    TempDir dir{"korva-szdd"};
    EXPECT_FALSE(szddCompressFile((dir / "missing").string(), (dir / "packed").string()));
    writeFile(dir / "source", "abc");
    // The target's directory does not exist, so opening the target for writing fails.
    EXPECT_FALSE(szddCompressFile((dir / "source").string(), (dir / "no dir" / "packed").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "packed"));
}

} // namespace
} // namespace distribution
