/*
 * Writes a single-stream AVI file by hand in the RIFF layout. Calls must come in this order: open,
 * createStream, setFormat, writeSample for positions 0, 1, 2 and on, then close. Each step checks
 * the flags the one before set and returns AviErrorState when they are missing. setFormat writes
 * every header with zero placeholders and records where they are. writeSample appends a chunk and
 * remembers its offset and size. close writes the idx1 index, then patches the sizes, frame counts
 * and data rate into the headers. put keeps a lasting failure flag, so after one error later
 * writes are skipped and the error shows at the next check.
 */
#include "viewer/core/aviwriter.h"

#include "platform/gdi.h"
#include "platform/videocompressor.h"

#include <QFile>

#include <array>
#include <cstring>
#include <limits>

namespace tavion {

namespace {

using platform::fourCC;

constexpr std::uint32_t kHasIndex = 0x10;       // main header flag: an index follows the movie
constexpr std::uint32_t kKeyFrameFlag = 0x10;   // index entry flag
constexpr std::uint32_t kMainHeaderSize = 56;
constexpr std::uint32_t kStreamHeaderSize = 56;
// RIFF sizes are 32-bit; a movie that would pass this is refused instead of written wrongly.
constexpr long kLargestFile = std::numeric_limits<std::int32_t>::max();

} // namespace

// A file that was never closed is closed here without its index or patched headers.
AviWriter::~AviWriter() {
    if (file_)
        std::fclose(file_);
}

bool AviWriter::put(const void* data, std::size_t size) {
    // A short write sets failed_ for good; after that, every put writes nothing and returns false.
    if (!failed_ && size && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
    return !failed_;
}

bool AviWriter::put32(std::uint32_t value) {
    // Bytes are written low first, whatever the host's byte order.
    const std::array<unsigned char, 4> bytes{
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return put(bytes.data(), bytes.size());
}

bool AviWriter::patch32(long at, std::uint32_t value) {
    // Returns to the current end after patching, so appending goes on where it stopped.
    const long end = std::ftell(file_);
    if (end < 0 || std::fseek(file_, at, SEEK_SET) != 0)
        return false;
    const bool written = put32(value);
    return std::fseek(file_, end, SEEK_SET) == 0 && written;
}

int AviWriter::open(const QString& path) {
    // A second open without a close in between is refused.
    if (file_)
        return AviErrorState;
    file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
    return file_ ? AviOk : AviErrorCreate;
}

int AviWriter::createStream(const AviStreamInfo& info) {
    if (!file_ || haveStream_)
        return AviErrorState;
    info_ = info;
    haveStream_ = true;
    return AviOk;
}

int AviWriter::setFormat(const void* format, std::uint32_t size) {
    if (!haveStream_ || headersWritten_)
        return AviErrorState;
    if (!format || size < sizeof(platform::BITMAPINFOHEADER))
        return AviErrorFormat;
    platform::BITMAPINFOHEADER header;
    std::memcpy(&header, format, sizeof header);
    // Uncompressed frames are "db" samples, compressed ones "dc".
    sampleCode_ = header.biCompression == 0 ? fourCC('0', '0', 'd', 'b') : fourCC('0', '0', 'd', 'c');

    // Chunks are padded to an even length. A 1065-byte format gets one pad byte, but its strf size
    // still says 1065.
    const std::uint32_t paddedFormat = size + (size & 1);
    // Sizes count the list tag, each chunk's 8-byte header and the padded bodies. Example: a
    // 1064-byte format gives strl 4 + 8 + 56 + 8 + 1064 = 1140 and hdrl 4 + 8 + 56 + 8 + 1140 =
    // 1216.
    const std::uint32_t strlSize = 4 + 8 + kStreamHeaderSize + 8 + paddedFormat;
    const std::uint32_t hdrlSize = 4 + 8 + kMainHeaderSize + 8 + strlSize;
    const std::uint32_t microseconds =
        info_.rate ? static_cast<std::uint32_t>(1000000.0 * info_.scale / info_.rate + 0.5) : 0;

    // &"RIFF" points to a five-character array; only its four letters are written, not the
    // terminator.
    put(&"RIFF", 4);
    put32(0); // patched by close()
    put(&"AVI ", 4);
    put(&"LIST", 4);
    put32(hdrlSize);
    put(&"hdrl", 4);

    put(&"avih", 4);
    put32(kMainHeaderSize);
    // avihAt_ marks the start of the avih body. close patches offset 4 (bytes per second) and
    // offset 16 (total frames) from here.
    avihAt_ = std::ftell(file_);
    put32(microseconds);
    put32(0);          // max bytes per second, patched
    put32(0);          // padding granularity
    put32(kHasIndex);
    put32(0);          // total frames, patched
    put32(0);          // initial frames
    put32(1);          // streams
    put32(info_.suggestedBufferSize);
    put32(static_cast<std::uint32_t>(info_.width));
    put32(static_cast<std::uint32_t>(info_.height));
    for (int reserved = 0; reserved < 4; ++reserved)
        put32(0);

    put(&"LIST", 4);
    put32(strlSize);
    put(&"strl", 4);
    put(&"strh", 4);
    put32(kStreamHeaderSize);
    // strhAt_ marks the start of the strh body; the length field close patches sits at offset 32
    // from here.
    strhAt_ = std::ftell(file_);
    put32(info_.type);
    put32(info_.handler);
    put32(0); // flags
    put32(0); // priority and language
    put32(0); // initial frames
    put32(info_.scale);
    put32(info_.rate);
    put32(0); // start
    put32(0); // length, patched
    put32(info_.suggestedBufferSize);
    put32(0); // quality
    put32(0); // sample size
    // The frame rectangle is four 16-bit values: left, top, right, bottom.
    const std::array<std::int16_t, 4> frame{0, 0, static_cast<std::int16_t>(info_.width),
                                            static_cast<std::int16_t>(info_.height)};
    put(frame.data(), sizeof frame);

    put(&"strf", 4);
    put32(size);
    put(format, size);
    if (size & 1)
        put("", 1);

    put(&"LIST", 4);
    // moviAt_ points at the movi list's size field. Index offsets are measured from the "movi" tag
    // four bytes after it.
    moviAt_ = std::ftell(file_);
    put32(0); // patched
    put(&"movi", 4);
    headersWritten_ = true;
    return failed_ ? AviErrorWrite : AviOk;
}

int AviWriter::writeSample(int position, const void* data, std::uint32_t size, bool keyFrame) {
    if (!headersWritten_)
        return AviErrorState;
    // The position must equal the number of samples written so far, so there are no gaps and no
    // rewrites.
    if (position != static_cast<int>(index_.size()))
        return AviErrorPosition;
    const long at = std::ftell(file_);
    // Counts the 8-byte chunk header, the data, and 16 bytes per index entry with two spare
    // entries. Example: at 1000, with 500 bytes and an empty index, the total is 1000 + 8 + 500 +
    // 32 = 1540.
    if (at < 0 || at + 8L + size + 16L * (index_.size() + 2) > kLargestFile)
        return AviErrorWrite;
    put32(sampleCode_);
    put32(size);
    put(data, size);
    if (size & 1)
        put("", 1);
    if (failed_)
        return AviErrorWrite;
    // A first sample starting right after the "movi" tag has at = moviAt_ + 8, so its offset is 4.
    index_.push_back({static_cast<std::uint32_t>(at - (moviAt_ + 4)), size, keyFrame});
    largestSample_ = std::max(largestSample_, size);
    return AviOk;
}

int AviWriter::close() {
    if (!file_)
        return AviErrorState;
    int result = AviOk;
    // Without headers, the file is only closed, and AviOk comes back unless fclose fails.
    if (headersWritten_) {
        const long moviEnd = std::ftell(file_);
        put(&"idx1", 4);
        put32(static_cast<std::uint32_t>(16 * index_.size()));
        for (const IndexEntry& entry : index_) {
            put32(sampleCode_);
            put32(entry.keyFrame ? kKeyFrameFlag : 0);
            put32(entry.offset);
            put32(entry.size);
        }
        const long end = std::ftell(file_);
        const auto frames = static_cast<std::uint32_t>(index_.size());
        // The data rate comes from the largest sample. Example: 30000 bytes at rate 25 and scale 1
        // give 750000, capped at the 32-bit maximum.
        const double bytesPerSecond =
            info_.scale ? double(largestSample_) * info_.rate / info_.scale : 0.0;
        // The patches stop at the first failure. The RIFF size leaves out its own tag and size
        // (end - 8), and the movi size leaves out its own size field.
        const bool patched =
            !failed_ && moviEnd > 0 && end > 0 && patch32(4, static_cast<std::uint32_t>(end - 8)) &&
            patch32(moviAt_, static_cast<std::uint32_t>(moviEnd - moviAt_ - 4)) &&
            patch32(avihAt_ + 4, static_cast<std::uint32_t>(
                                     std::min(bytesPerSecond, 4294967295.0))) &&
            patch32(avihAt_ + 16, frames) && patch32(strhAt_ + 32, frames);
        if (!patched)
            result = AviErrorWrite;
    }
    if (std::fclose(file_) != 0 && result == AviOk)
        result = AviErrorWrite;
    // Cleared so the destructor does not close the file a second time.
    file_ = nullptr;
    return result;
}

} // namespace tavion
