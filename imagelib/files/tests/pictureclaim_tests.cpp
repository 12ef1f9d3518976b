// Picture files whose few header bytes claim huge pictures: every reader refuses them before it
// allocates, with its usual null and a line on standard output. Each bomb runs in a child
// process whose peak resident memory is measured around the call, so that the sanitizer's own
// memory and earlier tests do not count.
#include "imagelib/files/dibfile.h"
#include "imagelib/files/giffile.h"
#include "imagelib/files/jpegfile.h"
#include "imagelib/files/pmifile.h"
#include "imagelib/files/rawfile.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "imagelib/files/tifffile.h"
#include "platform/scriptedui.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gravon::test {
namespace {

using korva::test::TempDir;
using testing::HasSubstr;

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A GIF whose only image claims `width` × `height` pixels and holds one clear and one end code.
Bytes gifBomb(unsigned width, unsigned height) {
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.insert(out.end(), {0, 0, 0, ','});
    put32(out, 0);
    put16(out, width);
    put16(out, height);
    out.insert(out.end(), {0, 2, 1, 0x2C, 0, ';'});
    return out;
}

// A BMP of 8-bit rows claiming `width` × `height`: run-length coded ones end at once with the
// end-of-bitmap code, plain ones hold one row.
Bytes bmpBomb(std::int32_t width, std::int32_t height, bool runLengthCoded) {
    Bytes out{'B', 'M'};
    put32(out, 0);
    put32(out, 0);
    put32(out, 14 + 40 + 4 * 2);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 8);
    put32(out, runLengthCoded ? 1 : 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 2);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x00FFFFFF);
    if (runLengthCoded)
        out.insert(out.end(), {0, 1});
    else
        out.insert(out.end(), static_cast<std::size_t>(width), 1);
    return out;
}

// A small real JPEG whose frame header is changed to claim `width` × `height`.
Bytes jpegBomb(const std::filesystem::path& dir, unsigned width, unsigned height) {
    const Block dib = greyDisplayDib(16, 16);
    const auto small = dir / "small.jpg";
    if (kvWriteJpeg(nullptr, dib.get(), small.c_str()) != 1)
        return {};
    Bytes bytes = fileBytes(small);
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    return bytes;
}

// A PMI header claiming `width` × `height` and no rows.
Bytes pmiBomb(unsigned width, unsigned height) {
    Bytes bytes(1024, 0);
    bytes[22] = static_cast<std::uint8_t>(width >> 8);
    bytes[23] = static_cast<std::uint8_t>(width);
    bytes[24] = static_cast<std::uint8_t>(height >> 8);
    bytes[25] = static_cast<std::uint8_t>(height);
    return bytes;
}

Bytes tiffBomb(std::uint32_t width, std::uint32_t height, unsigned samples, unsigned bits) {
    TinyTiff tiff;
    tiff.width = width;
    tiff.height = height;
    tiff.samples = samples;
    tiff.bits = bits;
    return tiff.bytes();
}

struct Outcome {
    bool refused = false;
    long peakGrowthKiB = -1;
};

// Runs `reader` in a child process: whether it gave null, and how far the process's peak resident
// memory rose during the call.
Outcome inChildProcess(const std::function<bool()>& reader) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Start the peak from the memory the child has now, not from what the parent once had.
        const int clear = open("/proc/self/clear_refs", O_WRONLY);
        if (clear >= 0) {
            [[maybe_unused]] const ssize_t written = write(clear, "5", 1);
            close(clear);
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        Outcome outcome;
        outcome.refused = reader();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        outcome.peakGrowthKiB = after.ru_maxrss - before.ru_maxrss;
        [[maybe_unused]] const ssize_t sent = write(fds[1], &outcome, sizeof outcome);
        _exit(0);
    }
    close(fds[1]);
    Outcome outcome;
    if (::read(fds[0], &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome))
        outcome = {};
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return outcome;
}

struct Bomb {
    const char* name;
    std::function<Bytes(const std::filesystem::path& dir)> bytes;
    // Reads the file; true when the reader gave null.
    std::function<bool(const char* path)> refuses;
    const char* line; // part of what the reader writes on standard output
};

bool nullDib(void* dib) {
    platform::globalFree(dib);
    return dib == nullptr;
}

bool rawRefuses(const char* path, int width, int height, int bits) {
    CRawImgDesc desc = rawDesc(width, height, bits);
    std::string copy = path;
    return nullDib(kvReadRawImg(copy.data(), &desc, 0, 0));
}

TEST(PictureClaims, HugePicturesInSmallFilesAreRefusedBeforeAnythingIsAllocated) {
    TempDir dir;
    platform::ScriptedUi ui; // a JPEG fatal error would show a box
    const Bomb bombs[] = {
        {"TIFF of 65535 samples of 16 bits, 65535 wide",
         [](const auto&) { return tiffBomb(65535, 4, 65535, 16); },
         [](const char* p) { return nullDib(kvReadTiff(nullptr, p)); },
         "can only handle 1-channel gray scale or 1- or 3-channel color"},
        {"TIFF wider than the ceiling", [](const auto&) { return tiffBomb(65535, 4, 1, 8); },
         [](const char* p) { return nullDib(kvReadTiff(nullptr, p)); },
         "kvReadTiff : picture of 65535 x 4 pixels"},
        {"TIFF of 30000 x 30000 greys", [](const auto&) { return tiffBomb(30000, 30000, 1, 8); },
         [](const char* p) { return nullDib(kvReadTiff(nullptr, p)); },
         "kvReadTiff : picture of 30000 x 30000 pixels"},
        {"GIF of 65535 x 32768", [](const auto&) { return gifBomb(65535, 32768); },
         [](const char* p) { return nullDib(kvReadGif(nullptr, p)); },
         "kvReadGif : picture of 65535 x 32768 pixels"},
        {"GIF of 20000 x 20000", [](const auto&) { return gifBomb(20000, 20000); },
         [](const char* p) { return nullDib(kvReadGif(nullptr, p)); },
         "kvReadGif : picture of 20000 x 20000 pixels"},
        {"RLE BMP of 32768 x 32767", [](const auto&) { return bmpBomb(32768, 32767, true); },
         [](const char* p) { return nullDib(kvReadDib(nullptr, p)); },
         "kvReadDib : picture of 32768 x 32767 pixels"},
        {"RLE BMP of 30000 x 30000", [](const auto&) { return bmpBomb(30000, 30000, true); },
         [](const char* p) { return nullDib(kvReadDib(nullptr, p)); },
         "kvReadDib : picture of 30000 x 30000 pixels"},
        {"plain BMP of 30000 x 30000", [](const auto&) { return bmpBomb(30000, 30000, false); },
         [](const char* p) { return nullDib(kvReadDib(nullptr, p)); },
         "kvReadDib : picture of 30000 x 30000 pixels"},
        {"JPEG of 60000 x 60000", [](const auto& d) { return jpegBomb(d, 60000, 60000); },
         [](const char* p) { return nullDib(kvReadJpeg(nullptr, p)); },
         "kvReadJpeg : picture of 60000 x 60000 pixels"},
        {"JPEG of 30000 x 30000", [](const auto& d) { return jpegBomb(d, 30000, 30000); },
         [](const char* p) { return nullDib(kvReadJpeg(nullptr, p)); },
         "kvReadJpeg : picture of 30000 x 30000 pixels"},
        {"PMI of 30000 x 30000", [](const auto&) { return pmiBomb(30000, 30000); },
         [](const char* p) { return nullDib(kvReadPmi(nullptr, p)); },
         "kvReadPmi : picture of 30000 x 30000 pixels"},
        {"RAW frame of 60000 x 60000 words", [](const auto&) { return Bytes(100); },
         [](const char* p) { return rawRefuses(p, 60000, 60000, 16); },
         "kvReadRawImg : picture of 60000 x 60000 pixels"},
        {"RAW frame of 30000 x 30000 bytes", [](const auto&) { return Bytes(100); },
         [](const char* p) { return rawRefuses(p, 30000, 30000, 8); },
         "kvReadRawImg : picture of 30000 x 30000 pixels"},
    };
    constexpr long kPeakLimitKiB = 64 * 1024;
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const auto path = dir / "bomb";
        const Bytes bytes = bomb.bytes(dir.path());
        ASSERT_FALSE(bytes.empty());
        writeBytes(path, bytes);
        const Outcome outcome = inChildProcess([&] { return bomb.refuses(path.c_str()); });
        EXPECT_TRUE(outcome.refused);
        ASSERT_GE(outcome.peakGrowthKiB, 0) << "the child process reported nothing";
        EXPECT_LT(outcome.peakGrowthKiB, kPeakLimitKiB);
        // Cheap now that it is known to be refused: the line it writes.
        testing::internal::CaptureStdout();
        bomb.refuses(path.c_str());
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr(bomb.line));
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A coded file of a few bytes still reads a small picture, its missing pixels filled as before.
TEST(PictureClaims, SmallPicturesOfShortCodedFilesStillRead) {
    TempDir dir;
    const auto path = dir / "short.gif";
    writeBytes(path, gifBomb(300, 200));
    testing::internal::CaptureStdout();
    const Block dib(kvReadGif(nullptr, path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(dib);
    EXPECT_EQ(headerOf(dib.get()).biWidth, 300);
    EXPECT_EQ(pixelsOf(dib.get()).back(), 255u);
}

} // namespace
} // namespace gravon::test
