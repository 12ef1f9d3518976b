/*
 * Checks that LzFile expands files made by the external mscompress tool exactly as they were
 * written. Each test builds some content, compresses it by running the tool, opens the result with
 * LzFile and reads it back, then compares the result with the source. mixedContent gives
 * repeatable input of a chosen size. expandInBlocks drains an open file in 4096-byte reads and
 * keeps the read() result that ended the loop: 0 for a clean end, -1 for a failure. Further tests
 * cover 7-byte reads, headers that open() refuses with a status, and cut-off files that yield a
 * correct prefix before they fail.
 */
#include "platform/lzexpand.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

using korva::test::readFile;
using korva::test::TempDir;
using korva::test::writeFile;

// Text that repeats with variations and random bytes in turn, so that the compressed stream
// holds long and short back references as well as runs of literals.
std::string mixedContent(std::size_t size) {
    // Seeding with the size makes the bytes the same on every run for a given size, so a failing
    // size can be reproduced.
    std::mt19937 random(static_cast<unsigned>(size));
    std::string content;
    while (content.size() < size) {
        // Each round adds either one text line or a block of 200 random bytes.
        if (random() % 2) {
            content += "Patient " + std::to_string(random() % 1000) + " series " +
                       std::to_string(random() % 7) + "   \n";
        } else {
            for (int k = 0; k < 200; ++k)
                content.push_back(static_cast<char>(random()));
        }
    }
    // The last round can run past the requested size, so the string is cut back. For size 0 the
    // loop never runs and the result is empty.
    content.resize(size);
    return content;
}

// Made by Debian's compressor, which names its output after the source with a trailing "_".
std::filesystem::path compressedByMscompress(const std::filesystem::path& source) {
    // EXPECT rather than ASSERT: a failed run is reported, but the expected output path is still
    // returned, and the later open() of that path then fails.
    auto result = korva::test::runCommand({"mscompress", source.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return source.string() + "_";
}

std::string expandedByMsexpand(const std::filesystem::path& packed) {
    // msexpand is fed and drained through the shell's redirections, so its output lands in a file
    // next to the packed one.
    auto out = packed.string() + ".msexpand";
    auto result = korva::test::runCommand(
        {"sh", "-c", "msexpand < '" + packed.string() + "' > '" + out + "'"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return readFile(out);
}

// What expandInBlocks returns: everything that was read, and lastResult, the read() value that
// stopped the loop.
struct Expansion {
    std::string content;
    long lastResult = 0;
};

Expansion expandInBlocks(LzFile& file) {
    Expansion expansion;
    std::vector<char> block(4096);
    // The loop ends on the first result that is not positive. The bytes from every positive read
    // are kept.
    while ((expansion.lastResult = file.read(block.data(), block.size())) > 0)
        expansion.content.append(block.data(), std::size_t(expansion.lastResult));
    return expansion;
}

TEST(LzFile, ExpandsWhatMscompressWroteByteForByte) {
    TempDir dir{"korva-lzexpand"};
    // 4095, 4096 and 4097 sit one below, on and one above the 4096-byte block of expandInBlocks. 0
    // and 1 are the smallest inputs, and the last size takes many blocks.
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 3u * 1024u * 1024u + 17u}) {
        SCOPED_TRACE(size);
        std::string content = mixedContent(size);
        auto source = dir / ("source" + std::to_string(size) + ".bin");
        writeFile(source, content);
        auto packed = compressedByMscompress(source);
        // Debian's compressor encodes sources shorter than its 16-byte look-ahead as zeros
        // (one even for an empty source); there the reference is what its own expander reads
        // from the same file, cut at the size in the header as ours does.
        std::string expected = size < 16 ? expandedByMsexpand(packed).substr(0, size) : content;
        LzFile file;
        ASSERT_TRUE(file.open(packed.string()));
        // The size in the header is the source size, even in the short cases where the compressed
        // body does not hold the source.
        EXPECT_EQ(file.expandedSize(), size);
        Expansion expansion = expandInBlocks(file);
        // For size 0 the first read returns 0 and the content stays empty.
        EXPECT_EQ(expansion.lastResult, 0);
        EXPECT_EQ(file.status(), LzFile::Status::Ok);
        // Compared with == so that a mismatch between strings of megabytes is not printed in full.
        EXPECT_TRUE(expansion.content == expected);
    }
}

TEST(LzFile, SmallReadsContinueWhereTheLastStopped) {
    TempDir dir{"korva-lzexpand"};
    std::string content(5000, 'a');
    content += mixedContent(3000);
    writeFile(dir / "source", content);
    LzFile file;
    ASSERT_TRUE(file.open(compressedByMscompress(dir / "source").string()));
    std::string expanded;
    char piece[7];
    long got;
    // With 8000 bytes in 7-byte pieces, the loop makes 1142 full reads and a last read of 6 (8000
    // = 7 × 1142 + 6), then a read of 0.
    while ((got = file.read(piece, sizeof piece)) > 0)
        expanded.append(piece, std::size_t(got));
    EXPECT_TRUE(expanded == content);
}

TEST(LzFile, RefusesMissingFilesAndDamagedHeaders) {
    TempDir dir{"korva-lzexpand"};
    writeFile(dir / "source", "header test header test");
    std::string good = readFile(compressedByMscompress(dir / "source"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Copies the good file with one byte replaced at offset at.
    auto damaged = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"header cut short", good.substr(0, 13)},
        {"wrong signature", damaged(0, 'K')},
        {"wrong signature tail", damaged(7, 0x34)},
        {"unknown compression mode", damaged(8, 'B')},
        {"an uncompressed file", "SZDX plain text, not compressed at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "damaged", c.bytes);
        LzFile file;
        EXPECT_FALSE(file.open((dir / "damaged").string()));
        // Every header case, the empty file included, reports BadHeader. A path that cannot be
        // opened reports CannotOpen instead, as shown below.
        EXPECT_EQ(file.status(), LzFile::Status::BadHeader);
        EXPECT_FALSE(file.isOpen());
        char byte;
        // A refused file reads as -1, not 0, so it cannot pass for an empty expansion.
        EXPECT_EQ(file.read(&byte, 1), -1);
    }
    LzFile missing;
    EXPECT_FALSE(missing.open((dir / "no such file").string()));
    EXPECT_EQ(missing.status(), LzFile::Status::CannotOpen);
}

TEST(LzFile, RefusesTruncatedFilesAfterTheBytesItCouldExpand) {
    TempDir dir{"korva-lzexpand"};
    std::string content = mixedContent(20000);
    writeFile(dir / "source", content);
    std::string whole = readFile(compressedByMscompress(dir / "source"));
    // Keeping 14 bytes leaves only the header, and 15 adds one byte of body. The other two cut the
    // body in half or drop its last byte. open() succeeds on each, because the header is whole.
    for (std::size_t keep : {std::size_t(14), std::size_t(15), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        writeFile(dir / "cut", whole.substr(0, keep));
        LzFile file;
        ASSERT_TRUE(file.open((dir / "cut").string()));
        EXPECT_EQ(file.expandedSize(), content.size());
        Expansion expansion = expandInBlocks(file);
        // Every cut ends in -1, never in the clean 0, even after some bytes have come out.
        EXPECT_EQ(expansion.lastResult, -1);
        EXPECT_EQ(file.status(), LzFile::Status::Truncated);
        EXPECT_LT(expansion.content.size(), content.size());
        // What did come out is a true prefix of the source. With 14 bytes it is empty, and
        // comparing zero characters gives 0.
        EXPECT_TRUE(content.compare(0, expansion.content.size(), expansion.content) == 0);
    }
}

} // namespace
} // namespace platform
