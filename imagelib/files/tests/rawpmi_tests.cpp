// RAW volume frames and PMI pictures: where a frame starts, the byte order of deep samples, the
// row order, and files shorter than they claim.
#include "imagelib/files/pmifile.h"
#include "imagelib/files/rawfile.h"
#include "imagelib/files/tests/picturefixtures.h"

namespace gravon::test {
namespace {

using korva::test::TempDir;

// A volume of `frames` frames after `header` bytes; sample value = frame × 1000 + index in the
// frame (16-bit big-endian), or its low byte for 8 bits.
std::vector<std::uint8_t> volume(int width, int height, int bits, int frames, std::size_t header) {
    // The header bytes are all 0xEE and belong to no frame, so a reader that starts a frame at the
    // wrong offset reads them instead of the expected samples.
    std::vector<std::uint8_t> bytes(header, 0xEE);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < width * height; ++i) {
            // Masking keeps each value within one 16-bit word; for example, frame 2, index 65535
            // gives 67535 & 0xFFFF = 1999.
            const unsigned value = static_cast<unsigned>(f * 1000 + i) & 0xFFFF;
            // Every depth other than 8 gets two bytes, high byte first, so 12-bit samples are
            // stored as words too.
            if (bits != 8)
                bytes.push_back(static_cast<std::uint8_t>(value >> 8));
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
    return bytes;
}

// Copies in the machine's byte order, so the word checks below pass only when the reader has
// turned the file's big-endian samples into native words; an odd last byte is dropped.
std::vector<std::uint16_t> wordsOf(void* raw) {
    const std::vector<std::uint8_t> bytes = bytesOf(raw);
    std::vector<std::uint16_t> words(bytes.size() / 2);
    std::memcpy(words.data(), bytes.data(), words.size() * 2);
    return words;
}

TEST(RawFile, Frame2Of16BitVolumeStartsAfterHeaderAndTwoFrames) {
    TempDir dir;
    const auto path = dir / "volume.raw";
    // With three frames, frame 2 is the last one and ends exactly at the file's end: 512 + 3 ×
    // 131072 = 393728 bytes.
    writeBytes(path, volume(256, 256, 16, 3, 512));
    CRawImgDesc desc = rawDesc(256, 256, 16);
    std::string name = path.string();
    const Block raw(kvReadRawImg(name.data(), &desc, 2, 512));
    ASSERT_TRUE(raw);
    const std::vector<std::uint16_t> words = wordsOf(raw.get());
    ASSERT_EQ(words.size(), 65536u);
    // Byte 512 + 2 × 131072 holds sample 0 of frame 2.
    for (std::size_t i :
         {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{65535}})
        EXPECT_EQ(words[i], static_cast<std::uint16_t>(2000 + i)) << i;
}

TEST(RawFile, EightBitFramesAreBytesAndTwelveBitOnesWords) {
    TempDir dir;
    const auto path = dir / "small.raw";
    std::string name = path.string();

    writeBytes(path, volume(5, 3, 8, 2, 7));
    CRawImgDesc bytesDesc = rawDesc(5, 3, 8);
    const Block bytes(kvReadRawImg(name.data(), &bytesDesc, 1, 7));
    ASSERT_TRUE(bytes);
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 15; ++i)
        expected.push_back(static_cast<std::uint8_t>(1000 + i));
    EXPECT_EQ(bytesOf(bytes.get()), expected);

    // Every sample deeper than 8 bits is a big-endian word in the file.
    writeBytes(path, volume(5, 3, 12, 2, 0));
    CRawImgDesc wordsDesc = rawDesc(5, 3, 12);
    const Block words(kvReadRawImg(name.data(), &wordsDesc, 0, 0));
    ASSERT_TRUE(words);
    // With no header, frame 0 sample 14 is stored as the bytes 0x00 0x0E.
    EXPECT_EQ(wordsOf(words.get())[14], 14);
}

TEST(RawFile, FramesNotWhollyInTheFileGiveNull) {
    TempDir dir;
    const auto path = dir / "short.raw";
    // The file holds 100 + 2 × 512 = 1124 bytes.
    writeBytes(path, volume(16, 16, 16, 2, 100));
    std::string name = path.string();
    CRawImgDesc desc = rawDesc(16, 16, 16);
    struct Case {
        const char* name;
        int frame;
        long header;
    };
    // Frame 2 would start at byte 1124, the very end of the file; with a 101-byte header, frame 1
    // would end at byte 1125, one byte past the end.
    for (const Case c : {Case{"third frame of two", 2, 100}, Case{"header one byte longer", 1, 101},
                         Case{"negative frame", -1, 100}, Case{"negative header", 0, -5}}) {
        SCOPED_TRACE(c.name);
        void* raw = kvReadRawImg(name.data(), &desc, c.frame, c.header);
        EXPECT_EQ(raw, nullptr);
        platform::globalFree(raw);
    }
    std::string missing = (dir / "missing.raw").string();
    // A missing file and a null description also give null, not a crash.
    EXPECT_EQ(kvReadRawImg(missing.data(), &desc, 0, 0), nullptr);
    EXPECT_EQ(kvReadRawImg(name.data(), nullptr, 0, 0), nullptr);
}

// A 1024-byte header with big-endian width at bytes 22–23 and height at 24–25, followed by
// `rowsBytes` pixel bytes of value i × 3, cut to a byte.
std::vector<std::uint8_t> pmiFile(int width, int height, std::size_t rowsBytes) {
    std::vector<std::uint8_t> bytes(1024, 0);
    bytes[22] = static_cast<std::uint8_t>(width >> 8);
    bytes[23] = static_cast<std::uint8_t>(width);
    bytes[24] = static_cast<std::uint8_t>(height >> 8);
    bytes[25] = static_cast<std::uint8_t>(height);
    for (std::size_t i = 0; i < rowsBytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 3));
    return bytes;
}

TEST(PmiFile, FirstFileRowIsTheTopRowOfAGreyBitmap) {
    TempDir dir;
    const auto path = dir / "picture.pmi";
    // A width of 258 makes i × 3 wrap past 255 within the first row, so the pixel check also tests
    // the order within a row.
    writeBytes(path, pmiFile(258, 3, 258 * 3));
    const Block dib(kvReadPmi(nullptr, path.c_str()));
    ASSERT_TRUE(dib);
    const platform::BITMAPINFOHEADER header = headerOf(dib.get());
    EXPECT_EQ(header.biWidth, 258);
    EXPECT_EQ(header.biHeight, 3);
    EXPECT_EQ(header.biBitCount, 8);
    const std::vector<std::uint32_t> table = tableOf(dib.get());
    ASSERT_EQ(table.size(), 256u);
    // The table is plain greys: entry 200 is 0xC8 in each channel.
    EXPECT_EQ(table[200], 0xC8C8C8u);
    const std::vector<std::uint32_t> pixels = pixelsOf(dib.get());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], (i * 3) & 0xFF) << i;
}

TEST(PmiFile, PictureLargerThanItsFileGivesNull) {
    TempDir dir;
    const auto path = dir / "short.pmi";
    // Cases: one row short, zero width, a 65535 × 65535 claim with 16 bytes, and a file shorter
    // than the header.
    for (const auto& bytes : {pmiFile(100, 100, 100 * 99), pmiFile(0, 10, 0),
                              pmiFile(65535, 65535, 16), std::vector<std::uint8_t>(20, 1)}) {
        writeBytes(path, bytes);
        void* dib = kvReadPmi(nullptr, path.c_str());
        EXPECT_EQ(dib, nullptr);
        platform::globalFree(dib);
    }
    EXPECT_EQ(kvReadPmi(nullptr, "/nonexistent.pmi"), nullptr);
}

} // namespace
} // namespace gravon::test
