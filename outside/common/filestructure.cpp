/*
 * Decides whether a DICOM file's element structure can be followed before a full parse. It finds
 * where the data set starts and how it is encoded, then feeds its bytes to a StructureGuard chunk
 * by chunk. When "DICM" sits at byte 128, readMetaGroup walks the meta group and reads the
 * transfer syntax; otherwise guessBareEncoding looks at the first six bytes. Plain data sets are
 * read with pread, and the bytes of values are sought over through the guard's skip count.
 * Deflated data sets are inflated with zlib, and every inflated byte goes to the guard.
 */
#include "filestructure.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <zlib.h>

namespace korva {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kPlainChunk = 16 * 1024;

class File : public FileBytes {
public:
    // A failed open leaves fd_ at -1, which isOpen reports.
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    std::size_t readAt(std::uint64_t offset, void* dest, std::size_t count) override {
        // pread keeps no file position, so reads at any offset and in any order do not disturb
        // each other. An error and the end of the file both give 0.
        const ssize_t got = ::pread(fd_, dest, count, static_cast<off_t>(offset));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

private:
    int fd_;
};

// The defaults, offset 0 and explicit little endian without deflation, describe a bare data set
// and also stay in place when the transfer syntax is unknown.
struct Start {
    std::uint64_t offset = 0;
    bool explicitVR = true;
    bool bigEndian = false;
    bool deflated = false;
};

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{le16(p + 2)} << 16 | le16(p);
}

// The meta group is explicit little endian; its (0002,0010) names the data set's encoding.
void readMetaGroup(FileBytes& file, Start& start) {
    // 128 bytes of preamble plus the four bytes "DICM" come to 132.
    std::uint64_t pos = 132;
    std::string syntax;
    for (;;) {
        unsigned char h[12];
        // The walk ends at the first element outside group 0002 or at a short read; `pos` then
        // marks the start of the data set.
        if (file.readAt(pos, h, 8) < 8 || le16(h) != 0x0002)
            break;
        std::uint32_t length = le16(h + 6);
        std::uint32_t header = 8;
        // A VR that is not two upper-case letters also ends the walk at this element.
        if (!std::isupper(h[4]) || !std::isupper(h[5]))
            break;
        // These VRs carry two reserved bytes and a 32-bit length, so their header is 12 bytes. A
        // UI element keeps the 8-byte header with a 16-bit length at byte 6.
        if (std::memcmp(h + 4, "OB", 2) == 0 || std::memcmp(h + 4, "UN", 2) == 0 ||
            std::memcmp(h + 4, "SQ", 2) == 0 || std::memcmp(h + 4, "UT", 2) == 0) {
            if (file.readAt(pos, h, 12) < 12)
                break;
            length = le32(h + 8);
            header = 12;
        }
        // An undefined length cannot be stepped over, so the walk stops here.
        if (length == 0xFFFFFFFF)
            break;
        if (le16(h + 2) == 0x0010 && length <= 64) {
            // The buffer is zero-filled with room for a terminator, so a short read or a 64-byte
            // UID still gives a terminated string; trailing space or NUL padding is trimmed
            // afterwards.
            char uid[65] = {};
            file.readAt(pos + header, uid, length);
            syntax = uid;
            while (!syntax.empty() && (syntax.back() == ' ' || syntax.back() == '\0'))
                syntax.pop_back();
        }
        pos += header + std::uint64_t{length};
    }
    start.offset = pos;
    // An unknown or missing syntax keeps the explicit little-endian defaults.
    const DcmXfer xfer(syntax.c_str());
    if (xfer.getXfer() != EXS_Unknown) {
        start.explicitVR = xfer.isExplicitVR();
        start.bigEndian = xfer.isBigEndian();
        start.deflated = xfer.getStreamCompression() != ESC_none;
    }
}

// A data set without meta group: explicit when a VR follows the first tag, big endian when
// the first group number reads small only that way (as DCMTK guesses).
void guessBareEncoding(FileBytes& file, Start& start) {
    unsigned char b[6] = {};
    if (file.readAt(0, b, sizeof b) < sizeof b)
        return;
    start.explicitVR = std::isupper(b[4]) && std::isupper(b[5]);
    // Tag (0008,0005) is stored as bytes 08 00 in little endian and 00 08 in big endian; only the
    // second order gives b[0] == 0 with b[1] != 0.
    start.bigEndian = b[0] == 0 && b[1] != 0;
}

StructureVerdict followPlain(FileBytes& file, StructureGuard& guard, std::uint64_t pos) {
    // On the stack: a large allocation for each file costs more than the check of a small one.
    unsigned char buffer[kPlainChunk];
    for (;;) {
        // What is left of a value after the chunk is sought over.
        const std::uint64_t jump = guard.skippable();
        // The guard's pending skip and `pos` advance together, so the next read starts right after
        // the value that was passed over.
        guard.skip(jump);
        pos += jump;
        const std::size_t got = file.readAt(pos, buffer, sizeof buffer);
        // The walk ends at the end of the file, on a verdict other than Fine, or when the guard
        // stops at Pixel Data.
        if (got == 0 || guard.follow(buffer, got) != StructureVerdict::Fine || guard.stopped())
            return guard.verdict();
        pos += got;
    }
}

StructureVerdict followDeflated(FileBytes& file, StructureGuard& guard, std::uint64_t pos) {
    z_stream z{};
    // Negative window bits select raw deflate data with no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return StructureVerdict::Malformed;
    auto in = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
    auto out = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
    int status = Z_OK;
    // The loop ends on Z_STREAM_END or a zlib error, when the guard fails or stops, or when the
    // file runs out.
    while (status == Z_OK && guard.verdict() == StructureVerdict::Fine && !guard.stopped()) {
        if (z.avail_in == 0) {
            const std::size_t got = file.readAt(pos, in.get(), kChunk);
            if (got == 0)
                break;
            pos += got;
            z.next_in = in.get();
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = out.get();
        z.avail_out = kChunk;
        status = inflate(&z, Z_NO_FLUSH);
        // The guard receives exactly what this call produced, which may be nothing.
        guard.follow(out.get(), kChunk - z.avail_out);
    }
    inflateEnd(&z);
    return guard.verdict();
}

} // namespace

StructureVerdict checkFileStructure(const std::string& path, StructureLimits limits) {
    File file(path);
    // A file that cannot be opened counts as Fine, so DCMTK's parser is left to report it.
    if (!file.isOpen())
        return StructureVerdict::Fine;
    return checkFileStructure(file, limits);
}

StructureVerdict checkFileStructure(FileBytes& file, StructureLimits limits,
                                    std::uint64_t* pixelDataAt) {
    Start start;
    char magic[4] = {};
    if (file.readAt(128, magic, 4) == 4 && std::memcmp(magic, "DICM", 4) == 0) {
        readMetaGroup(file, start);
    } else {
        guessBareEncoding(file, start);
    }
    StructureGuard guard(start.explicitVR, start.bigEndian, limits);
    if (start.deflated) {
        return followDeflated(file, guard, start.offset);
    }
    const StructureVerdict verdict = followPlain(file, guard, start.offset);
    // The guard counts offsets from the start of the data set, so the meta group's end is added
    // back. For a data set starting at 300 and a stop at 1000, the result is 1300.
    if (guard.stopped() && pixelDataAt) {
        *pixelDataAt = start.offset + guard.stoppedAt();
    }
    return verdict;
}

} // namespace korva
